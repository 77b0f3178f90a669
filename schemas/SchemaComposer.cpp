/*
 * Owns the schema selector and list and rebuilds the document from the list. Choosing a schema
 * reads its entries with their texts, records their origin and composes; list commands check a
 * change with SchemaListRules, ask ConfirmRecompose, then set the entries and recompose. A
 * composition clears the document, appends the snippets, drops rows for gone snippets and keeps
 * their ranges for ShowSnippetRange.
 */
#include "schemas/SchemaComposer.h"

#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/CompositionProgress.h"
#include "schemas/SchemaListBox.h"
#include "schemas/SchemaListRules.h"
#include "schemas/SchemaQueries.h"
#include "ui/CommandRunner.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <QLabel>

#include <utility>

namespace {

// The document is read-only outside a composition, also when one fails.
struct ReadOnlyAtEnd {
    // Restores read-only in its destructor, so a composition that ends by an exception still
    // leaves the document read-only.
    RichEdit *document;
    ~ReadOnlyAtEnd() { document->setReadOnly(true); }
};

// While the composer itself writes the document, its changes are not the
// user's; afterwards the document holds nothing a recomposition would lose.
class ComposingScope {
public:
    ComposingScope(bool &composing, bool &changed) : m_composing(composing), m_changed(changed)
    {
        // Keeps the previous flag so that an enclosing scope's value is restored on exit rather
        // than forced to false.
        m_was = std::exchange(m_composing, true);
    }
    ~ComposingScope()
    {
        m_composing = m_was;
        // Cleared on exit: edits made while this scope was open are the composer's, so the
        // document counts as unchanged afterwards.
        m_changed = false;
    }
    ComposingScope(const ComposingScope &) = delete;
    ComposingScope &operator=(const ComposingScope &) = delete;

private:
    bool &m_composing;
    bool &m_changed;
    bool m_was;
};

} // namespace

SchemaComposer::SchemaComposer(QWidget *parent) : QObject(parent)
{
    LabelSchem = new QLabel(QStringLiteral("Schematy"), parent);
    LabelSchem->setObjectName(QStringLiteral("LabelSchem"));

    CBSchem = new TNVXComboBox(parent);
    CBSchem->setObjectName(QStringLiteral("CBSchem"));
    CBSchem->setAccessibleName(LabelSchem->text());
    CBSchem->setSorted(true);
    CBSchem->setFixedSize(171, 22);
    CBSchem->setMaxVisibleItems(20);
    // Filled with the schemas at start, which also enables it.
    CBSchem->setEnabled(false);

    // Not sorted: the list's order is the document's order.
    LBSchem = new SchemaListBox(parent);
    LBSchem->setObjectName(QStringLiteral("LBSchem"));
    LBSchem->setAccessibleName(QStringLiteral("Wycinki schematu"));
    LBSchem->setChangeGuard([this] { return ConfirmRecompose(); });

    ConnectCommand(CBSchem, &TNVXComboBox::selected, this, &SchemaComposer::CBSchemSelect);
    ConnectCommand(LBSchem, &SchemaListBox::snippetDropped, this,
                   [this](const KeyedEntry &entry, int target) { InsertSnippet(entry, target); });
    ConnectCommand(LBSchem, &SchemaListBox::composeRequested, this, &SchemaComposer::ComposeDocument);
    ConnectCommand(LBSchem, &SchemaListBox::showRangeRequested, this, &SchemaComposer::ShowSnippetRange);
    ConnectCommand(LBSchem, &SchemaListBox::itemSelectionChanged, this, &SchemaComposer::LBSchemClick);
    ConnectCommand(LBSchem, &SchemaListBox::itemPressed, this, &SchemaComposer::LBSchemClick);
}

void SchemaComposer::setDocument(RichEdit *document, FormatToolBar *toolBar)
{
    // The old document's signals are cut so its later edits no longer set this composer's flag.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_toolBar = toolBar;
    m_documentChanged = false;
    // Text and format changes alike: both would be lost.
    connect(m_document, &RichEdit::textChanged, this, &SchemaComposer::documentEdited);
}

void SchemaComposer::documentEdited()
{
    if (!m_composing)
        m_documentChanged = true;
}

bool SchemaComposer::documentChanged() const
{
    // Both tests are needed: an edit that left the document empty has nothing to lose.
    return m_documentChanged && m_document && m_document->textLength() > 0;
}

bool SchemaComposer::ConfirmRecompose()
{
    return !documentChanged() || AskYesNo(QString::fromUtf8(RecomposeQuestion));
}

void SchemaComposer::setSnippetList(QWidget *list, std::function<KeyedEntry()> selectedEntry,
                                    std::function<KeyedEntries()> listedEntries)
{
    LBSchem->setSnippetSource(list, std::move(selectedEntry));
    m_listedSnippets = std::move(listedEntries);
}

void SchemaComposer::addSnippetSource(QWidget *source, std::function<KeyedEntry()> draggedEntry)
{
    LBSchem->addSnippetSource(source, std::move(draggedEntry));
}

bool SchemaComposer::InsertSnippet(const KeyedEntry &entry, int target)
{
    // For example, with row 2 selected the snippet goes to row 3; with nothing selected in a list
    // of 4 it goes to row 4, the end.
    if (target == CurrentPosition) {
        const int selected = LBSchem->selectedRow();
        target = selected < 0 ? LBSchem->count() : selected + 1;
    }
    SchemaListRules::ListState state{LBSchem->entries(), LBSchem->selectedRow()};
    if (!SchemaListRules::dropSnippet(state, target, entry))
        return false;
    // Asked only after the rules accepted the drop, so no question comes for a drop that changes
    // nothing; the list is set only on Yes.
    if (!ConfirmRecompose())
        return false;
    LBSchem->setEntries(state.entries, state.selected);
    ComposeDocument();
    return true;
}

void SchemaComposer::LoadSchemaList()
{
    // Emptied first: a failed read below leaves no stale entry.
    CBSchem->setEnabled(false);
    CBSchem->Clear();
    LBSchem->clear();
    m_origin = {};
    const KeyedEntries entries = AllSchemaEntries();
    // Nothing is chosen until the user chooses.
    CBSchem->SetEntries(entries);
    CBSchem->setEnabled(!entries.isEmpty());
    emit schemasLoaded(entries);
}

// Its own question covers edits too: a changed document is not empty, and
// an empty one holds nothing to lose.
void SchemaComposer::CBSchemSelect()
{
    CBSchem->userHint = CBSchem->SelectedText();
    if (m_document->textLength() > 0
        && !AskYesNo(QStringLiteral("Zamienić treść dokumentu wg wybranego schematu?")))
        return;
    // Cleared before the key is read, so choosing no schema, or one no longer found, leaves an
    // empty list, an empty document and no origin.
    LBSchem->clear();
    m_origin = {};
    m_document->setReadOnly(true);
    clearDocument();
    m_toolBar->setEditingEnabled(false);

    const QString key = CBSchem->SelectedKey();
    if (key.isEmpty())
        return;
    // The texts come with the titles: one pass over the database.
    StoredSchema schema = ReadStoredSchema(key, true);
    if (!schema.found)
        return;
    m_origin = {key, CBSchem->SelectedText(), schema.fingerprint};
    LBSchem->setEntries(schema.entries, -1);
    // Held for the ComposeDocument call just below, which takes it with std::exchange.
    m_readAhead = std::move(schema.rows);
    ComposeDocument();
}

void SchemaComposer::clearDocument()
{
    ComposingScope composing(m_composing, m_documentChanged);
    m_document->clear();
}

void SchemaComposer::ComposeDocument()
{
    // Rows read for this composition only: a later one reads afresh.
    const SnippetRecords readAhead = std::exchange(m_readAhead, {});
    clearDocument();
    ClearSnippetRanges();
    // With no entries the document stays cleared, its read-only state is left as it was and
    // documentComposed is not emitted.
    if (LBSchem->count() == 0)
        return;
    m_document->setReadOnly(false);
    m_toolBar->setEditingEnabled(false);
    {
        ComposingScope composing(m_composing, m_documentChanged);
        ReadOnlyAtEnd readOnly{m_document};
        DatabaseSnippetSource source(readAhead);
        CompositionProgress progress(m_document);
        // std::ref hands the progress object itself to the callback, since it cannot be copied.
        const CompositionResult result = ComposeSnippets(*m_document, LBSchem->keys(), source, std::ref(progress));
        // Each removed row is given as the list stood at that removal, so deleting them in this
        // order keeps the list in step.
        for (int row : result.removedRows)
            LBSchem->removeRow(row);
        m_ranges = result.ranges;
    }
    // Selects the range of whichever row is selected after the removals.
    ShowSnippetRange();
    emit documentComposed();
}

void SchemaComposer::ClearSnippetRanges() { m_ranges.clear(); }

// A fill stays inside one snippet's text: ranges after it move, the one
// holding it grows or shrinks.
void SchemaComposer::followReplacement(int position, int removed, int added)
{
    // Example: ranges {0,10} and {10,5}, a fill at 3 removing 4 and adding 7 gives delta 3, so the
    // first becomes {0,13} and the second {13,5}. A position equal to a range's end skips that
    // range and falls into the next one.
    const int delta = added - removed;
    for (SnippetRange &range : m_ranges) {
        if (position >= range.start + range.length)
            continue;
        if (position < range.start)
            range.start += delta;
        else
            range.length = qMax(0, range.length + delta);
    }
}

void SchemaComposer::ShowSnippetRange()
{
    const int row = LBSchem->selectedRow();
    // A row with no recorded range selects nothing in the document.
    if (row < 0 || row >= m_ranges.size())
        return;
    m_document->setSelection(m_ranges.at(row).start, m_ranges.at(row).length);
    m_document->ensureCursorVisible();
}

void SchemaComposer::LBSchemClick() { ShowSnippetRange(); }

void SchemaComposer::Wstawwszystkiedoschematu1Click()
{
    SchemaListRules::ListState state{LBSchem->entries(), LBSchem->selectedRow()};
    // False means there is nothing to add, and nothing is asked.
    if (!SchemaListRules::appendAll(state, m_listedSnippets ? m_listedSnippets() : KeyedEntries()))
        return;
    if (!ConfirmRecompose())
        return;
    LBSchem->setEntries(state.entries, state.selected);
    ComposeDocument();
}

void SchemaComposer::Wyczy1Click()
{
    if (!ConfirmRecompose())
        return;
    LBSchem->clear();
    // The emptied list recomposes to an empty document with no ranges.
    ComposeDocument();
}
