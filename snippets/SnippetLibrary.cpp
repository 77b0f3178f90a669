#include "snippets/SnippetLibrary.h"

#include "editor/RichEdit.h"
#include "snippets/SnippetListBox.h"
#include "ui/TNVXComboBox.h"
#include "ui/WindowFont.h"

#include <QLabel>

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

    ItemDrawer = new LBDrawItem(this);
    LBWyc = new SnippetListBox(parent);
    LBWyc->setObjectName(QStringLiteral("LBWyc"));
    LBWyc->setFont(WindowFont());
    LBWyc->setItemDelegate(ItemDrawer);

    REWyc = new RichEdit(parent);
    REWyc->setObjectName(QStringLiteral("REWyc"));

    connect(CBWyc, &TNVXComboBox::selected, this, &SnippetLibrary::CBWycSelect);
    connect(LBWyc, &SnippetListBox::pressedOn, this, &SnippetLibrary::LBWycMouseDown);
    connect(LBWyc, &SnippetListBox::renameRequested, this, &SnippetLibrary::renameRequested);
}

QString SnippetLibrary::selectedSnippetEntry() const { return LBWyc->selectedEntry(); }

QStringList SnippetLibrary::listedSnippetEntries() const { return LBWyc->entries(); }

void SnippetLibrary::ShowSchemaSelector(const QStringList &entries)
{
    CBWyc->setEnabled(false);
    CBWyc->Clear();
    LBWyc->clear();
    for (const QString &entry : entries)
        CBWyc->AddEntry(entry);
    CBWyc->setCurrentIndex(-1);
    CBWyc->setEnabled(!entries.isEmpty());
}

// The snippet list and the preview stay as they are until an entry of the
// refilled selector is chosen.
void SnippetLibrary::switchMode(BrowseMode mode, const QString &caption)
{
    m_mode = mode;
    LabelWyc->setText(caption);
    CBWyc->Clear();
    for (const QString &entry : SelectorEntries(mode))
        CBWyc->AddEntry(entry);
    CBWyc->RememberItems();
    CBWyc->setCurrentIndex(-1);
}

void SnippetLibrary::Wybierajwgschematw1Click()
{
    switchMode(BrowseMode::BySchema, QStringLiteral("Wycinki wg schematów"));
}

void SnippetLibrary::Wybierajwggrup1Click()
{
    switchMode(BrowseMode::ByGroup, QStringLiteral("Wycinki wg grup"));
}

void SnippetLibrary::CBWycSelect()
{
    CBWyc->userHint = CBWyc->SelectedText();
    const QString remembered = LBWyc->selectedKey();
    LBWyc->clear();
    const QString key = CBWyc->SelectedKey();
    if (key.isEmpty())
        return;
    LBWyc->setEntries(SnippetEntries(m_mode, key), remembered);
}

void SnippetLibrary::LBWycMouseDown()
{
    const QString key = LBWyc->selectedKey();
    if (key.isEmpty())
        return;
    const QByteArray text = SnippetText(key);
    if (text.isEmpty())
        REWyc->clear();
    else
        REWyc->loadRtf(text);
}
