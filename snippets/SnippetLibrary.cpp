#include "snippets/SnippetLibrary.h"

#include "editor/RichEdit.h"
#include "snippets/SnippetListBox.h"
#include "store/Failure.h"
#include "ui/CommandRunner.h"
#include "ui/TNVXComboBox.h"

#include <QLabel>

SnippetLibrary::SnippetLibrary(QWidget *parent) : QObject(parent)
{
    LabelWyc = new QLabel(QStringLiteral("Wycinki wg schematów"), parent);
    LabelWyc->setObjectName(QStringLiteral("LabelWyc"));

    CBWyc = new TNVXComboBox(parent);
    CBWyc->setObjectName(QStringLiteral("CBWyc"));
    CBWyc->setAccessibleName(LabelWyc->text());
    CBWyc->setSorted(true);
    CBWyc->setFixedSize(171, 22);
    CBWyc->setMaxVisibleItems(20);
    // Filled with the schemas at start, which also enables it.
    CBWyc->setEnabled(false);

    LBWyc = new SnippetListBox(parent);
    LBWyc->setObjectName(QStringLiteral("LBWyc"));
    LBWyc->setAccessibleName(QStringLiteral("Wycinki"));

    REWyc = new RichEdit(parent);
    REWyc->setObjectName(QStringLiteral("REWyc"));
    REWyc->setAccessibleName(QStringLiteral("Podgląd wycinka"));
    // Nothing reads the preview back: typing into it would only mislead.
    REWyc->setReadOnly(true);

    ConnectCommand(CBWyc, &TNVXComboBox::selected, this, &SnippetLibrary::CBWycSelect);
    ConnectCommand(LBWyc, &SnippetListBox::pressedOn, this, &SnippetLibrary::LBWycMouseDown);
    // The mouse moves the current row before it selects: follow the selection.
    ConnectCommand(LBWyc, &SnippetListBox::itemSelectionChanged, this, &SnippetLibrary::LBWycMouseDown);
    connect(LBWyc, &SnippetListBox::renameRequested, this, &SnippetLibrary::renameRequested);
}

KeyedEntry SnippetLibrary::selectedSnippetEntry() const { return LBWyc->selectedEntry(); }

KeyedEntries SnippetLibrary::listedSnippetEntries() const { return LBWyc->entries(); }

std::optional<qint64> SnippetLibrary::shownVersion(const QString &key) const
{
    if (key.isEmpty() || key != m_shownKey)
        return std::nullopt;
    return m_shownVersion;
}

void SnippetLibrary::noteVersion(const QString &key, qint64 version)
{
    m_shownKey = key;
    m_shownVersion = version;
}

void SnippetLibrary::ShowSchemaSelector(const KeyedEntries &entries)
{
    CBWyc->setEnabled(false);
    LBWyc->clear();
    CBWyc->SetEntries(entries);
    CBWyc->setEnabled(!entries.isEmpty());
}

// The snippet list and the preview stay as they are until an entry of the
// refilled selector is chosen.
void SnippetLibrary::switchMode(BrowseMode mode, const QString &caption)
{
    m_mode = mode;
    emit modeChanged(mode);
    LabelWyc->setText(caption);
    CBWyc->setAccessibleName(caption);
    // Emptied first: a failed read below leaves no entry of the other mode.
    CBWyc->Clear();
    CBWyc->SetEntries(SelectorEntries(mode));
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
    LBWyc->fill(SnippetEntries(m_mode, key), remembered);
}

bool SnippetLibrary::ShowUnder(BrowseMode mode, const QString &selectorKey, const QString &snippetKey)
{
    if (mode != m_mode)
        mode == BrowseMode::ByGroup ? Wybierajwggrup1Click() : Wybierajwgschematw1Click();
    if (CBWyc->SelectKey(selectorKey) < 0) {
        CBWycSelect(); // an empty list, as for any selector without a choice
        return false;
    }
    CBWycSelect();
    if (LBWyc->selectKey(snippetKey) < 0)
        return false;
    LBWyc->scrollToItem(LBWyc->item(LBWyc->selectedRow()));
    LBWycMouseDown();
    return true;
}

void SnippetLibrary::ShowAlone(const KeyedEntry &snippet)
{
    CBWyc->setCurrentIndex(-1);
    CBWyc->userHint.clear();
    LBWyc->fill({snippet}, snippet.key);
    LBWycMouseDown();
}

// Runs from the list's own signals, inside its mouse and key handling: a
// failure is shown here and never thrown back through the list.
void SnippetLibrary::LBWycMouseDown()
{
    const QString key = LBWyc->selectedKey();
    m_shownKey.clear();
    if (key.isEmpty())
        return;
    // Cleared first: whatever fails below, the preview never shows one
    // snippet under another one's selection.
    REWyc->clear();
    try {
        const SnippetRow row = ReadSnippetRow(key);
        if (!row.found)
            return;
        // Seen, also when its text cannot be shown: the version is what a
        // change of it is checked against.
        noteVersion(key, row.version);
        if (!row.textError.isEmpty())
            ReportFailure(row.textError);
        else if (!row.text.isEmpty())
            REWyc->loadRtf(row.text);
    } catch (const SilentAbort &) {
        // The read failure has been shown already.
    } catch (const StoreError &error) {
        ReportFailure(error.text());
    } catch (const RichEditError &error) {
        REWyc->clear();
        ReportFailure(error.text());
    }
}
