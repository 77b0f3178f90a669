#pragma once
// Turning passages of the document into snippets: the stored rich text of a
// passage, the names proposed for it, and the pieces a document falls into at
// its "§" headings. Lines are the document's paragraphs, so nothing here
// depends on the width of a window. No database and no clipboard here.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace snippettext {


// True for a line that is not empty and begins with the mark.
bool IsHeadingLine(const QString &line);

// A first line that is a heading line keeps the mark alone (in its own
// format); the rest of that line goes. Composition puts the number there.
void ApplySectionRule(QTextDocument &document);

// The rich text a snippet keeps for the selection of cursor: RTF in the
// rich-edit dialect, every line ended by CR LF, the rule above applied.
// Formatting, lists, indents and every character survive (\uN where the
// code page has no byte).
QByteArray SnippetRtf(const QTextCursor &selection);

// Tabs and line breaks become blanks, the ends are trimmed.
QString CleanName(const QString &text);
// The title stored for a name from the document or a prompt: one line,
// trimmed, its first 80 characters, trimmed (CleanedName).
QString StoredTitle(const QString &name);

// The name of two lines: the first trimmed, a blank and the second trimmed,
// then cleaned.
QString JoinedLinesName(const QString &first, const QString &second);

// The name proposed for the selection [start, start + length): its first
// line, or its first two lines joined when it ends on a later line; cleaned
// and cut to 80 characters.
QString ProposedName(const QTextDocument &document, int start, int length);

// A piece of a document cut at its heading lines, and its snippet name.
struct Piece {
    int start = 0;
    int length = 0;
    QString name;
    bool operator==(const Piece &) const = default;
};

// Each heading line starts a piece that runs to the next heading line (the
// last to the end of the document), named after the heading and the line
// below it. Text before the first heading is a piece of its own, named
// after its first line that is not blank (its name is empty when it holds
// blank lines only); a document that begins with a heading has no such
// piece. An empty document has one empty piece.
QList<Piece> HeadingPieces(const QTextDocument &document);

} // namespace snippettext
