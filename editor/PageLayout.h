#pragma once
// Laying a document out on pages: which paragraph stays with the next one,
// and the pass that keeps them together on a paginated copy before it is
// printed or exported.

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace pagelayout {

// Whether the paragraph keeps with the next one (\keepn in RTF).
bool KeepsWithNext(const QTextBlock &block);
// Marks the paragraphs the cursor touches as keeping with the next one.
void SetKeepWithNext(QTextCursor &cursor);

// On a document laid out on pages (QTextDocument::setPageSize), moves every
// paragraph that keeps with the next one, together with the paragraphs
// before it that keep with it, to the next page when the paragraph it keeps
// with would start on a later page. A run of such paragraphs that would not
// fit on one page is left where it falls. Returns how many were moved.
int KeepParagraphsTogether(QTextDocument &document);

} // namespace pagelayout
