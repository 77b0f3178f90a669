/*
 * Turns a document into plain text by walking its frames from the root: a frame's blocks and child
 * frames are taken in order, and a table's cells row by row, left to right, each cell's content in
 * turn. Each block gives one line, its list label first, with its line separators as newlines and
 * its pictures left out. listLabel gives the numbered or bulleted prefix a list item shows, at
 * four spaces per indent level.
 */
#include "editor/rtf/PlainTextExport.h"

#include "editor/rtf/RtfProperties.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace rtf {

namespace {

// Letters counted with no zero: 1 is a, 26 is z, 27 is aa. For 28: n is 27, giving b and then 1; n
// is 0, giving a; so "ab". Zero or less gives an empty string.
QString alphabetic(int n, char16_t first)
{
    QString s;
    while (n > 0) {
        --n;
        s.prepend(QChar(char16_t(first + n % 26)));
        n /= 26;
    }
    return s;
}

// Roman numerals are only written from 1 to 3999; 1994 becomes mcmxciv.
QString roman(int n, bool upper)
{
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    static const struct { int value; const char *text; } digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString s;
    for (const auto &d : digits) {
        while (n >= d.value) {
            s += QLatin1String(d.text);
            n -= d.value;
        }
    }
    return upper ? s.toUpper() : s;
}

void appendBlock(const QTextBlock &block, QString &out)
{
    out += listLabel(block);
    QString text = block.text();
    text.remove(QChar::ObjectReplacementCharacter); // pictures have no text
    text.replace(QChar::LineSeparator, u'\n');
    out += text;
    out += u'\n';
}

void appendFrame(const QTextFrame *frame, QString &out);

void appendTable(const QTextTable *table, QString &out)
{
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // Every position a merged cell spans gives that cell back from cellAt, so it is
            // written only at its own top-left row and column.
            if (cell.row() != row || cell.column() != column)
                continue; // covered by a merged cell
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const QTextFrame *child = it.currentFrame())
                    appendFrame(child, out);
                else
                    appendBlock(it.currentBlock(), out);
            }
        }
    }
}

void appendFrame(const QTextFrame *frame, QString &out)
{
    if (const auto *table = qobject_cast<const QTextTable *>(frame)) {
        appendTable(table, out);
        return;
    }
    // A frame always has a block before and after a table in it; when such a
    // block is the first or last one and empty, it is structure, not text.
    bool previousWasFrame = false;
    for (auto it = frame->begin(); !it.atEnd();) {
        const QTextFrame *child = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        // Taken before the step: after ++it the iterator looks at the next item, which beforeFrame
        // and the end test below depend on.
        const bool first = it == frame->begin();
        ++it;
        if (child) {
            appendFrame(child, out);
            previousWasFrame = true;
            continue;
        }
        // A length of 1 is only the block's separator. An empty list item is kept, as its label is
        // text.
        const bool empty = block.length() <= 1 && !block.textList();
        const bool beforeFrame = !it.atEnd() && it.currentFrame();
        // An empty first block before a frame, or an empty last block after one, is skipped.
        if (!(empty && ((first && beforeFrame) || (it.atEnd() && previousWasFrame))))
            appendBlock(block, out);
        previousWasFrame = false;
    }
}

} // namespace

QString listLabel(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return {};
    const QTextListFormat format = list->format();
    // Four spaces per indent level, four at least.
    QString label(4 * qMax(1, format.indent()), u' ');
    const int start = format.hasProperty(ListStart) ? format.intProperty(ListStart) : 1;
    // itemNumber counts from 0, so with no ListStart the first item is 1.
    const int number = start + list->itemNumber(block);
    QString text;
    switch (format.style()) {
    // Bullets end here: the list's number prefix and suffix apply only to numbers and letters.
    case QTextListFormat::ListDisc: label += u'\u2022'; return label + u' ';
    case QTextListFormat::ListCircle: label += u'\u25E6'; return label + u' ';
    case QTextListFormat::ListSquare: label += u'\u25AA'; return label + u' ';
    case QTextListFormat::ListLowerAlpha: text = alphabetic(number, u'a'); break;
    case QTextListFormat::ListUpperAlpha: text = alphabetic(number, u'A'); break;
    case QTextListFormat::ListLowerRoman: text = roman(number, false); break;
    case QTextListFormat::ListUpperRoman: text = roman(number, true); break;
    default: text = QString::number(number); break;
    }
    return label + format.numberPrefix() + text + format.numberSuffix() + u' ';
}

QString toPlainText(const QTextDocument &document)
{
    QString out;
    appendFrame(document.rootFrame(), out);
    return out;
}

} // namespace rtf
