#include "snippets/SnippetLibrary.h"

#include "editor/RichEdit.h"
#include "ui/TNVXComboBox.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>

namespace {
// The lists use the main window's small dialog font.
QFont listFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}
} // namespace

SnippetLibrary::SnippetLibrary(QWidget *parent) : QObject(parent)
{
    LabelWyc = new QLabel(QStringLiteral("Wycinki wg schematów"), parent);
    LabelWyc->setObjectName(QStringLiteral("LabelWyc"));

    CBWyc = new TNVXComboBox(parent);
    CBWyc->setObjectName(QStringLiteral("CBWyc"));
    CBWyc->setSorted(true);
    CBWyc->setFixedSize(171, 22);
    CBWyc->setMaxVisibleItems(20);
    // Filled with the schemas at start, which also enables it.
    CBWyc->setEnabled(false);

    LBWyc = new QListWidget(parent);
    LBWyc->setObjectName(QStringLiteral("LBWyc"));
    LBWyc->setFont(listFont());
    LBWyc->setSelectionMode(QAbstractItemView::SingleSelection);
    LBWyc->setUniformItemSizes(true);

    REWyc = new RichEdit(parent);
    REWyc->setObjectName(QStringLiteral("REWyc"));
}
