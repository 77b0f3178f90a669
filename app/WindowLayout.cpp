/*
 * Builds the main window's splitter tree and sets its starting sizes. BuildClientArea puts the two
 * labelled columns side by side over the snippet preview, sets the toolbar above a block that
 * splits the ruler and document from the fields pane, and joins both halves in the main splitter.
 * SetStartSizes runs once the window has its size, and finds the inner splitters by the object
 * names BuildClientArea gave them. A drag of the main splitter is stored in the program settings,
 * and SetStartSizes reads it back.
 */
#include "app/WindowLayout.h"

#include "app/mojeInstal.h"
#include "editor/FormatToolBar.h"
#include "editor/Ruler.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "ui/TNVXComboBox.h"
#include "editor/RichEdit.h"
#include "ui/CutTextHint.h"

#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace Unit1 {

namespace {

// A column of the left panel: a header with the label at 10,5 and the
// selector at 5,19, the list filling the rest.
QWidget *buildColumn(const QString &name, QLabel *label, QWidget *selector, QWidget *list)
{
    auto *column = new QWidget;
    column->setObjectName(name);
    column->setMinimumWidth(ColumnMinimumWidth);

    auto *header = new QWidget(column);
    header->setObjectName(name + QLatin1String("Header"));
    header->setFixedHeight(ColumnHeaderHeight);
    label->setParent(header);
    label->move(10, 5);
    label->adjustSize();
    ShowCutTextAsHint(label); // a long group name does not fit the column
    selector->setParent(header);
    selector->move(5, 19);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(list, 1);
    return column;
}

QSplitter *splitter(Qt::Orientation orientation, const char *name)
{
    auto *s = new QSplitter(orientation);
    s->setObjectName(QLatin1String(name));
    s->setHandleWidth(SplitterWidth);
    // No pane can be dragged shut; each stops at its own minimum size.
    s->setChildrenCollapsible(false);
    return s;
}

// The ruler over the document, and the fields pane beside both, under the
// toolbar, which keeps the whole width.
QWidget *besideDocument(Ruler &ruler, QWidget &editor, QWidget &fieldsPane)
{
    auto *document = new QWidget;
    document->setObjectName(QStringLiteral("PanelDokument"));
    auto *layout = new QVBoxLayout(document);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&ruler);
    layout->addWidget(&editor, 1);
    QSplitter *beside = splitter(Qt::Horizontal, "SplitterPola");
    beside->addWidget(document);
    beside->addWidget(&fieldsPane);
    // When the window grows, the document takes the extra width and the fields pane keeps its own.
    beside->setStretchFactor(0, 1);
    beside->setStretchFactor(1, 0);
    return beside;
}

} // namespace

QWidget *BuildClientArea(SnippetLibrary &snippets, SchemaComposer &schemas,
                         FormatToolBar &toolBar, Ruler &ruler, QWidget &editor, QWidget &fieldsPane)
{
    QSplitter *columns = splitter(Qt::Horizontal, "SplitterColumns");
    columns->addWidget(buildColumn(QStringLiteral("PanelWyc"), snippets.LabelWyc, snippets.CBWyc,
                                   snippets.LBWyc));
    columns->addWidget(buildColumn(QStringLiteral("PanelSchem"), schemas.LabelSchem,
                                   schemas.CBSchem, schemas.LBSchem));
    // With 185 for the snippets, the schemas get 376 - 185 - 3 = 188, so both columns and the
    // handle fill the default left panel.
    columns->setSizes({SnippetColumnWidth, LeftPanelWidth - SnippetColumnWidth - SplitterWidth});

    QSplitter *left = splitter(Qt::Vertical, "PanelLeft");
    left->addWidget(columns);
    left->addWidget(snippets.REWyc);
    // With collapsing off, this lets the preview be dragged almost shut, down to one pixel.
    snippets.REWyc->setMinimumHeight(1);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 0);
    // 2 * 100 + 3 = 203: both columns at their minimum plus the handle between them.
    left->setMinimumWidth(2 * ColumnMinimumWidth + SplitterWidth);

    auto *editorArea = new QWidget;
    editorArea->setObjectName(QStringLiteral("PanelEditor"));
    auto *editorLayout = new QVBoxLayout(editorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(&toolBar);
    editorLayout->addWidget(besideDocument(ruler, editor, fieldsPane), 1);

    QSplitter *client = splitter(Qt::Horizontal, "SplitterMain");
    client->addWidget(left);
    client->addWidget(editorArea);
    client->setStretchFactor(0, 0);
    client->setStretchFactor(1, 1);
    // Only the user's own drags are kept (setSizes() says nothing), written
    // once the drag has come to rest rather than at every pixel of it.
    auto *keep = new QTimer(client);
    // Each splitterMoved restarts this single-shot timer, so the write happens 300 ms after the
    // last move of a drag.
    keep->setSingleShot(true);
    keep->setInterval(300);
    QObject::connect(keep, &QTimer::timeout, client, [client] {
        // Only the left panel's width is stored; the editor takes whatever remains.
        mojeInstal::OpenProgramSettings()->setValue(QLatin1String(LeftPanelWidthKey), client->sizes().value(0));
    });
    QObject::connect(client, &QSplitter::splitterMoved, keep, qOverload<>(&QTimer::start));
    return client;
}

void SetStartSizes(QWidget &clientArea)
{
    auto *client = qobject_cast<QSplitter *>(&clientArea);
    // Any widget that is not a splitter is left as it is.
    if (!client)
        return;
    const int width = client->width();
    auto *left = client->findChild<QSplitter *>(QStringLiteral("PanelLeft"));
    const int minimum = left ? left->minimumWidth() : 0;
    const int saved = mojeInstal::OpenProgramSettings()->value(QLatin1String(LeftPanelWidthKey), LeftPanelWidth).toInt();
    // For a 1000-pixel window the cap is 1000 - 3 - 200 = 797, so a saved 376 stays 376 and a
    // saved 900 becomes 797. For a 300-pixel window the cap is 97, but the 203 minimum wins.
    const int leftWidth = qMax(minimum, qMin(saved, width - SplitterWidth - EditorMinimumWidth));
    // The qMax keeps the editor's share from going negative when the window is narrower than the
    // left panel.
    client->setSizes({leftWidth, qMax(0, width - leftWidth - SplitterWidth)});
    if (left) {
        // The left splitter gets its new size first, so the next call shares out that size and not
        // its old one.
        left->resize(leftWidth, client->height());
        left->setSizes({qMax(0, client->height() - PreviewHeight - SplitterWidth), PreviewHeight});
    }
    if (auto *columns = client->findChild<QSplitter *>(QStringLiteral("SplitterColumns")))
        columns->setSizes({SnippetColumnWidth, qMax(ColumnMinimumWidth, leftWidth - SnippetColumnWidth - SplitterWidth)});
}

} // namespace Unit1
