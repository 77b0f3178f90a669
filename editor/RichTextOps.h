#pragma once
// Line, selection and attribute helpers over a bare QTextDocument, in the
// units the editor's callers think in. RichEdit is built on them, and a
// scratch document (composition, snippet cutting) can use them directly.
//
// Lines: a paragraph (QTextBlock) is a line. Positions are QTextCursor
// positions: every character counts one, a paragraph separator counts one,
// and plainText() has exactly one character per position.
//
// Paragraph indents, in points, with the meaning of a rich-edit control:
//   F  first-line indent, from the left edge of the text;
//   L  where the following lines start, relative to the first line
//      (negative gives a hanging first line); following lines start at F + L;
//   R  right indent.
// A QTextBlockFormat keeps them in document pixels (core/Units.h):
//   leftMargin = F + L          (where the following lines start)
//   textIndent = -L             (the first line, relative to leftMargin)
//   rightMargin = R
// which is also what RTF says with \li (= F + L), \fi (= -L) and \ri (= R).

#include <QColor>
#include <QString>

class QFont;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace richtext {

// Style bits of CharAttributes::style.
enum CharStyle { StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8 };

// Paragraph alignment codes (note: right is 1, centre is 2).
enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCentre = 2, AlignJustify = 4 };

// Paragraph numbering codes.
enum Numbering { NumberingNone = 0, NumberingBullet = 1, NumberingDecimal = 2 };

constexpr int DefaultCharset = 1;   // "the font's own charset"

struct CharAttributes {
    QString name;
    int charset = DefaultCharset;
    QColor color;
    int size = 0;     // points
    int height = 0;   // pixels at the screen's dpi = MulDiv(size, dpi, 72)
    int style = 0;    // CharStyle bits
};

struct ParaIndents {
    int first = 0;   // F, points
    int left = 0;    // L, points, relative to F
    int right = 0;   // R, points
    bool operator==(const ParaIndents &) const = default;
};

// ---- text and lines -------------------------------------------------------
QString plainText(const QTextDocument &doc);  // '\n' for paragraph and line separators
int textLength(const QTextDocument &doc);     // == plainText(doc).size()
int lineCount(const QTextDocument &doc);
QString lineText(const QTextDocument &doc, int line);   // empty when out of range
int lineFromChar(const QTextDocument &doc, int pos);    // pos clamped into the text
int lineIndex(const QTextDocument &doc, int line);      // -1 when out of range

// ---- selection --------------------------------------------------------------
int selStart(const QTextCursor &cursor);
int selLength(const QTextCursor &cursor);
// Selects [start, start + length), both clamped into the document.
void setSelection(QTextCursor &cursor, int start, int length);
// Replaces the selection (or inserts at the cursor) with the format of the
// first replaced character; '\n' in text starts a new paragraph.
void replaceSelection(QTextCursor &cursor, const QString &text);

// ---- character attributes ----------------------------------------------------
// The format of the selection's first character, or the cursor's insertion
// format when nothing is selected.
QTextCharFormat selectionCharFormat(const QTextCursor &cursor);
// Reads the attributes of a format; what the format leaves unset comes from
// the document's default font and defaultColor.
CharAttributes charAttributes(const QTextCharFormat &format, const QFont &defaultFont,
                              const QColor &defaultColor, int dpi);
// Modifiers to merge into a selection (QTextCursor/QTextEdit::mergeCharFormat).
QTextCharFormat fontNameModifier(const QString &name);
QTextCharFormat charsetModifier(int charset);
QTextCharFormat colorModifier(const QColor &color);
QTextCharFormat sizeModifier(int points);             // invalid (empty) for points <= 0
QTextCharFormat heightModifier(int pixels, int dpi);  // |pixels| as the character height
QTextCharFormat styleModifier(int style);

// ---- paragraph attributes (the paragraph at the cursor, or every selected one) ----
int alignment(const QTextCursor &cursor);
void setAlignment(QTextCursor &cursor, int code);
int numbering(const QTextCursor &cursor);
// Bullet: a QTextList with the disc style; none: the paragraph leaves its
// list and keeps the block format it had before it joined.
void setNumbering(QTextCursor &cursor, int code);
ParaIndents indents(const QTextCursor &cursor);
// Each returns whether a paragraph changed. joinPrevious makes the change
// part of the previous undo step (the steps of one ruler drag).
bool setFirstIndent(QTextCursor &cursor, int points, bool joinPrevious = false); // F changes, L stays
bool setLeftIndent(QTextCursor &cursor, int points, bool joinPrevious = false);  // L changes, F stays
bool setRightIndent(QTextCursor &cursor, int points, bool joinPrevious = false);
void setIndents(QTextCursor &cursor, const ParaIndents &indents);

} // namespace richtext
