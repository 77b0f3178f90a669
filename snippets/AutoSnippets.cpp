// Cutting the whole document into snippets at its "§" headings.

#include "snippets/SnippetCommands.h"

#include "editor/RichEdit.h"
#include "editor/RichTextOps.h"
#include "snippets/SnippetText.h"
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

    // Each piece is taken through a cursor of its own: the user's selection
    // and view stay where they were.
    KeyedEntries created;
    bool allStored = true;
    for (const snippettext::Piece &piece : snippettext::HeadingPieces(*m_document->document())) {
        QTextCursor passage(m_document->document());
        richtext::setSelection(passage, piece.start, piece.length);
        if (piece.name.isEmpty()) {
            // Text before the first heading with no line to name it by: a
            // title of blanks stores nothing. Blank lines are no loss; a
            // picture there is, should the document be rebuilt.
            if (!passage.selectedText().trimmed().isEmpty())
                allStored = false;
            continue;
        }
        if (const std::optional<KeyedEntry> entry = storePassage(passage, piece.name))
            created << *entry;
        else
            allStored = false; // shown already; the other pieces go on
    }
    if (!alsoToSchema || !m_schemaList)
        return;
    // The new snippets hold the document's text, so rebuilding the document
    // from them loses none of the user's work, unless a piece could not be
    // stored.
    if (!allStored && m_mayRecompose && !m_mayRecompose())
        return;
    m_schemaList->setEntries(created, -1);
    if (m_compose)
        m_compose();
}
