#include "snippets/SnippetText.h"

#include "editor/EditorRtf.h"
#include "editor/RichTextOps.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfWriter.h"
#include "store/Tables.h"
#include "store/TextUtils.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace snippettext {

bool IsHeadingLine(const QString &line)
{
    return !line.isEmpty() && line.front() == SectionSign;
}

void ApplySectionRule(QTextDocument &document)
{
    const QTextBlock first = document.begin();
    if (!IsHeadingLine(first.text()))
        return;
    QTextCursor rest(&document);
    rest.setPosition(first.position() + 1);
    rest.setPosition(first.position() + first.length() - 1, QTextCursor::KeepAnchor);
    rest.removeSelectedText();
}

// The writer takes the selected range straight from the document; a scratch
// document then holds the passage alone, as a snippet will, for the rule.
QByteArray SnippetRtf(const QTextCursor &selection)
{
    const QByteArray passage = rtf::writeRtf(selection);
    QTextDocument scratch;
    scratch.setDefaultFont(selection.document()->defaultFont());
    QTextCursor cursor(&scratch);
    rtf::readRtf(passage, cursor);
    ApplySectionRule(scratch);
    return normaliseLines(rtf::writeRtf(scratch));
}

QString CleanName(const QString &text)
{
    // A title is one line of the code page: a tab or a line break inside a
    // paragraph would show as a box, and the object mark of a picture has
    // no byte at all.
    QString name = OneLineText(text);
    name.remove(QChar::ObjectReplacementCharacter);
    return name.trimmed();
}

QString StoredTitle(const QString &name)
{
    return CleanedName(name, NameLength);
}

QString JoinedLinesName(const QString &first, const QString &second)
{
    return CleanName(first.trimmed() + QLatin1Char(' ') + second.trimmed());
}

QString ProposedName(const QTextDocument &document, int start, int length)
{
    const int a = richtext::lineFromChar(document, start);
    const int b = richtext::lineFromChar(document, start + length);
    const QString first = richtext::lineText(document, a);
    const QString name = a < b ? JoinedLinesName(first, richtext::lineText(document, a + 1)) : CleanName(first);
    return name.left(NameLength);
}

QList<Piece> HeadingPieces(const QTextDocument &document)
{
    QList<Piece> pieces;
    int pieceStart = 0;
    bool beforeFirstHeading = true;
    QString name;
    for (QTextBlock line = document.begin(); line.isValid(); line = line.next()) {
        if (!IsHeadingLine(line.text())) {
            // A document often begins with an empty line; a title of blanks
            // would be a row nobody can find.
            if (beforeFirstHeading && name.isEmpty())
                name = CleanName(line.text());
            continue;
        }
        beforeFirstHeading = false;
        const int lineStart = line.position();
        if (pieceStart < lineStart) {
            pieces.append({pieceStart, lineStart - pieceStart, name});
            pieceStart = lineStart;
        }
        const QTextBlock below = line.next();
        name = below.isValid() ? JoinedLinesName(line.text(), below.text()) : CleanName(line.text());
    }
    pieces.append({pieceStart, richtext::textLength(document) - pieceStart, name});
    return pieces;
}

} // namespace snippettext
