// Cutting the whole document into snippets at its "§" headings.

#include "snippets/SnippetCommands.h"

#include "editor/RichEdit.h"
#include "editor/RichTextOps.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "snippets/SnippetText.h"
#include "store/SnippetRows.h"
#include "store/UnitOfWork.h"
#include "ui/KeyedListBox.h"
#include "ui/mojeDialog.h"

#include <QTextCursor>

void SnippetCommands::Utwrzautomatyczniezdokumentu1Click()
{
    if (m_document->textLength() == 0)
        WarnAndAbort(QStringLiteral("Brak tekstu"));
    if (selectorKey().isEmpty())
        WarnAndAbort(QStringLiteral("Nie wybrano grupy wycinków"));
    if (!AskYesNo(QStringLiteral("Utworzyć automatycznie wycinki na podstawie tekstu ?")))
        return;
    const bool alsoToSchema =
        AskYesNo(QStringLiteral("Utworzyć również schemat dokumentu na podstawie tych wycinków ?"));

    // Text before the first heading with no line to name it by makes no
    // snippet (a title of blanks would store nothing). Blank lines are no
    // loss; a picture there is, should the document be rebuilt.
    QList<snippettext::Piece> named;
    bool allStored = true;
    for (const snippettext::Piece &piece : snippettext::HeadingPieces(*m_document->document())) {
        if (!piece.name.isEmpty()) {
            named << piece;
            continue;
        }
        QTextCursor passage(m_document->document());
        richtext::setSelection(passage, piece.start, piece.length);
        if (!passage.selectedText().trimmed().isEmpty())
            allStored = false;
    }
    const std::optional<KeyedEntries> created = storePieces(named);
    if (!created)
        return; // stopped, or a failure shown: nothing was stored
    // Listed in one go: one sort, not one per snippet.
    m_library->LBWyc->fill(m_library->LBWyc->entries() + *created, m_library->LBWyc->selectedKey());
    if (!alsoToSchema || !m_schemaList)
        return;
    // The new snippets hold the document's text, so rebuilding the document
    // from them loses none of the user's work, unless a piece was left out.
    if (!allStored && m_mayRecompose && !m_mayRecompose())
        return;
    m_schemaList->setEntries(*created, -1);
    if (m_compose)
        m_compose();
}

// All or nothing: a failure, a lost connection, "Przerwij" or a killed
// program leaves no snippet of the cut behind, so running it again never
// duplicates part of it. The pieces are taken through cursors of their own,
// so the user's selection and view stay where they were.
std::optional<KeyedEntries> SnippetCommands::storePieces(const QList<snippettext::Piece> &pieces)
{
    const QString listKey = selectorKey();
    const QString total = CountText(pieces.size());
    auto progressText = [&](qsizetype done) {
        return QStringLiteral("Tworzenie wycinków: ") + CountText(done) + QStringLiteral(" z ") + total;
    };
    std::unique_ptr<ProgressBox> progress = StartProgress(int(pieces.size()));
    KeyedEntries created;
    try {
        UnitOfWork work;
        SnippetInserter inserter;
        for (const snippettext::Piece &piece : pieces) {
            if (!progress->step(int(created.size()), progressText(created.size())))
                return std::nullopt; // "Przerwij": the unit rolls back
            QTextCursor passage(m_document->document());
            richtext::setSelection(passage, piece.start, piece.length);
            created << inserter.insert(snippettext::StoredTitle(piece.name), listKey,
                                       snippettext::SnippetRtf(passage));
        }
        if (!progress->step(int(created.size()), progressText(created.size())))
            return std::nullopt;
        work.commit();
    } catch (const StoreError &error) {
        progress.reset(); // the box goes before the message comes
        ShowPlainMessage(QStringLiteral("Błąd: ") + u'\r' + error.text());
        return std::nullopt;
    }
    return created;
}
