#include "editor/RichTextOps.h"

#include "core/MulDiv.h"
#include "core/Units.h"
#include "editor/rtf/RtfProperties.h"
#include "editor/rtf/RtfTabs.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <functional>
#include <cstdlib>

namespace richtext {

// ---- text and lines -------------------------------------------------------

QString plainText(const QTextDocument &doc)
{
    // toPlainText keeps one character per position (frame marks and
    // separators become '\n'), which is what the positions rely on.
    return doc.toPlainText();
}

int textLength(const QTextDocument &doc)
{
    return doc.characterCount() - 1;
}

int lineCount(const QTextDocument &doc)
{
    return doc.blockCount();
}

QString lineText(const QTextDocument &doc, int line)
{
    const QTextBlock block = doc.findBlockByNumber(line);
    return block.isValid() ? block.text() : QString();
}

int lineFromChar(const QTextDocument &doc, int pos)
{
    pos = qBound(0, pos, textLength(doc));
    const QTextBlock block = doc.findBlock(pos);
    return block.isValid() ? block.blockNumber() : doc.blockCount() - 1;
}

int lineIndex(const QTextDocument &doc, int line)
{
    const QTextBlock block = doc.findBlockByNumber(line);
    return block.isValid() ? block.position() : -1;
}

// ---- selection --------------------------------------------------------------

int selStart(const QTextCursor &cursor)
{
    return cursor.selectionStart();
}

int selLength(const QTextCursor &cursor)
{
    return cursor.selectionEnd() - cursor.selectionStart();
}

void setSelection(QTextCursor &cursor, int start, int length)
{
    const int end = textLength(*cursor.document());
    start = qBound(0, start, end);
    const int stop = qBound(start, start + qMax(0, length), end);
    cursor.setPosition(start);
    cursor.setPosition(stop, QTextCursor::KeepAnchor);
}

void replaceSelection(QTextCursor &cursor, const QString &text)
{
    const QTextCharFormat format = selectionCharFormat(cursor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.insertText(normal, format); // '\n' becomes a paragraph separator
    cursor.endEditBlock();
}

// ---- character attributes ----------------------------------------------------

QTextCharFormat selectionCharFormat(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return cursor.charFormat();
    // charFormat() is the character before the position: stand right after
    // the selection's first character.
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

CharAttributes charAttributes(const QTextCharFormat &format, const QFont &defaultFont,
                              const QColor &defaultColor, int dpi)
{
    CharAttributes a;
    const QStringList families = format.fontFamilies().toStringList();
    a.name = families.isEmpty() ? defaultFont.family() : families.first();
    a.charset = format.hasProperty(rtf::FontCharset) ? format.intProperty(rtf::FontCharset)
                                                     : DefaultCharset;
    a.color = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                               : defaultColor;
    const double points = format.hasProperty(QTextFormat::FontPointSize)
                              ? format.fontPointSize()
                              : defaultFont.pointSizeF();
    a.size = int(std::lround(points));
    a.height = MulDiv(a.size, dpi, units::PointsPerInch);
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight()
                                                                   : defaultFont.weight();
    const bool italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic()
                                                                    : defaultFont.italic();
    const bool underline = format.hasProperty(QTextFormat::TextUnderlineStyle)
                                   || format.hasProperty(QTextFormat::FontUnderline)
                               ? format.fontUnderline()
                               : defaultFont.underline();
    const bool strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut()
                                                                       : defaultFont.strikeOut();
    a.style = (weight >= QFont::DemiBold ? StyleBold : 0) | (italic ? StyleItalic : 0)
              | (underline ? StyleUnderline : 0) | (strike ? StyleStrikeOut : 0);
    return a;
}

QTextCharFormat fontNameModifier(const QString &name)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    return f;
}

QTextCharFormat charsetModifier(int charset)
{
    QTextCharFormat f;
    f.setProperty(rtf::FontCharset, charset);
    return f;
}

QTextCharFormat colorModifier(const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    return f;
}

QTextCharFormat sizeModifier(int points)
{
    QTextCharFormat f;
    if (points > 0) // a font of no size cannot be drawn: keep the old one
        f.setFontPointSize(points);
    return f;
}

QTextCharFormat heightModifier(int pixels, int dpi)
{
    return sizeModifier(MulDiv(std::abs(pixels), units::PointsPerInch, dpi));
}

QTextCharFormat styleModifier(int style)
{
    QTextCharFormat f;
    f.setFontWeight(style & StyleBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & StyleItalic);
    f.setFontUnderline(style & StyleUnderline);
    f.setFontStrikeOut(style & StyleStrikeOut);
    return f;
}

// ---- paragraph attributes ------------------------------------------------------

namespace {

// The paragraph whose attributes a selection reports: the one it starts in.
QTextBlock firstBlock(const QTextCursor &cursor)
{
    return cursor.document()->findBlock(cursor.selectionStart());
}

// Calls fn(block) for each paragraph the cursor's selection touches.
template<typename Fn>
void forEachBlock(const QTextCursor &cursor, Fn fn)
{
    QTextDocument *doc = cursor.document();
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    QTextBlock last = doc->findBlock(cursor.selectionEnd());
    // A selection that ends where a paragraph starts holds none of its text.
    if (last != block && cursor.selectionEnd() == last.position())
        last = last.previous();
    for (; block.isValid(); block = block.next()) {
        fn(block);
        if (block == last)
            break;
    }
}

// Applies change to every paragraph of the selection, as one undo step (or
// as part of the previous one when joinPrevious is set). Paragraphs the
// change leaves as they were are not touched, so a change that alters
// nothing leaves no undo step and does not mark the document modified.
bool editBlocks(QTextCursor &cursor, const std::function<void(QTextBlockFormat &)> &change,
                bool joinPrevious = false)
{
    QList<QPair<int, QTextBlockFormat>> changed;
    forEachBlock(cursor, [&](const QTextBlock &block) {
        QTextBlockFormat format = block.blockFormat();
        change(format);
        if (format != block.blockFormat())
            changed.append({block.position(), format});
    });
    if (changed.isEmpty())
        return false;
    QTextCursor edit(cursor.document());
    if (joinPrevious)
        edit.joinPreviousEditBlock();
    else
        edit.beginEditBlock();
    for (const auto &[position, format] : changed) {
        edit.setPosition(position);
        edit.setBlockFormat(format);
    }
    edit.endEditBlock();
    return true;
}

// Indents in twips, as the control keeps them, so that changing one of
// them leaves the others exactly as a file gave them.
struct Twips {
    units::Twips first, left, right;
};

Twips twipsOf(const QTextBlockFormat &f)
{
    // F = leftMargin + textIndent, L = -textIndent (see the header).
    using units::Pixels;
    return {toTwips(Pixels(f.leftMargin() + f.textIndent())), toTwips(Pixels(-f.textIndent())),
            toTwips(Pixels(f.rightMargin()))};
}

// The block's tab stops stay where they stand on the page: they are kept
// relative to the first line's start, which moves with the indents.
void applyTwips(QTextBlockFormat &f, const Twips &t)
{
    const units::Twips oldOrigin = twipsOf(f).first;
    const QList<rtf::TabStop> stops = rtf::tabStops(f, oldOrigin);
    f.setLeftMargin(toPixels(t.first + t.left).value());
    f.setTextIndent(toPixels(-t.left).value());
    f.setRightMargin(toPixels(t.right).value());
    if (!stops.isEmpty() && t.first != oldOrigin)
        rtf::setTabStops(f, stops, t.first);
}


} // namespace

int alignment(const QTextCursor &cursor)
{
    const Qt::Alignment a = firstBlock(cursor).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return AlignCentre;
    if (a & Qt::AlignRight)
        return AlignRight;
    if (a & Qt::AlignJustify)
        return AlignJustify;
    return AlignLeft;
}

void setAlignment(QTextCursor &cursor, int code)
{
    Qt::Alignment a = Qt::AlignLeft;
    switch (code) {
    case AlignRight: a = Qt::AlignRight; break;
    case AlignCentre: a = Qt::AlignHCenter; break;
    case AlignJustify: a = Qt::AlignJustify; break;
    default: a = Qt::AlignLeft; break;
    }
    editBlocks(cursor, [a](QTextBlockFormat &f) { f.setAlignment(a); });
}

int numbering(const QTextCursor &cursor)
{
    const QTextList *list = firstBlock(cursor).textList();
    if (!list)
        return NumberingNone;
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return NumberingBullet;
    default:
        return NumberingDecimal;
    }
}

void setNumbering(QTextCursor &cursor, int code)
{
    QTextDocument *doc = cursor.document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    QList<QTextBlock> blocks;
    forEachBlock(cursor, [&](const QTextBlock &b) { blocks.append(b); });
    if (code == NumberingNone) {
        for (const QTextBlock &block : blocks) {
            if (!block.textList())
                continue;
            // QTextList::remove would add the list's indent to the block's
            // own; leaving the list by its format keeps the block as it was.
            QTextBlockFormat f = block.blockFormat();
            f.setObjectIndex(-1);
            edit.setPosition(block.position());
            edit.setBlockFormat(f);
        }
    } else {
        QTextListFormat lf;
        lf.setStyle(code == NumberingBullet ? QTextListFormat::ListDisc
                                            : QTextListFormat::ListDecimal);
        QTextList *list = nullptr;
        for (const QTextBlock &block : blocks) {
            if (block.textList() && block.textList()->format().style() == lf.style()) {
                list = block.textList();
                continue;
            }
            edit.setPosition(block.position());
            if (block.textList()) { // first leaves a list of the other kind
                QTextBlockFormat f = block.blockFormat();
                f.setObjectIndex(-1);
                edit.setBlockFormat(f);
            }
            if (!list)
                list = edit.createList(lf);
            else
                list->add(edit.block());
        }
    }
    edit.endEditBlock();
}

ParaIndents indents(const QTextCursor &cursor)
{
    const Twips t = twipsOf(firstBlock(cursor).blockFormat());
    return {toPoints(t.first).value(), toPoints(t.left).value(), toPoints(t.right).value()};
}

namespace {

// Sets one of the three indents of every selected paragraph, the other two
// staying exactly as they are.
bool setIndent(QTextCursor &cursor, units::Twips Twips::*which, int points, bool joinPrevious)
{
    return editBlocks(
        cursor,
        [which, points](QTextBlockFormat &f) {
            Twips t = twipsOf(f);
            t.*which = toTwips(units::Points(points));
            applyTwips(f, t);
        },
        joinPrevious);
}

} // namespace

bool setFirstIndent(QTextCursor &cursor, int points, bool joinPrevious)
{
    return setIndent(cursor, &Twips::first, points, joinPrevious);
}

bool setLeftIndent(QTextCursor &cursor, int points, bool joinPrevious)
{
    return setIndent(cursor, &Twips::left, points, joinPrevious);
}

bool setRightIndent(QTextCursor &cursor, int points, bool joinPrevious)
{
    return setIndent(cursor, &Twips::right, points, joinPrevious);
}

void setIndents(QTextCursor &cursor, const ParaIndents &indents)
{
    using units::Points;
    const Twips t{toTwips(Points(indents.first)), toTwips(Points(indents.left)), toTwips(Points(indents.right))};
    editBlocks(cursor, [&t](QTextBlockFormat &f) { applyTwips(f, t); });
}

} // namespace richtext
