/*
 * Declares the control words the reader acts on, as a compact enum grouped by where they are used,
 * and the keyword() lookup that turns a word's name into one of them.
 */
#pragma once
// The control words the reader understands, looked up by name.

#include <QByteArrayView>

namespace rtf {

// Unknown comes first, so it has the value 0 and a value-initialised Kw is Unknown. The groups
// only order the values; nothing in the lookup depends on that order.
enum class Kw : quint16 {
    Unknown,
    // document
    Rtf, Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, Uc, U, Upr, Ud,
    // destinations skipped with their content
    SkipDestination, Footnote, NoNestTables,
    // tables read for themselves
    FontTable, ColorTable, ListTable, ListOverrideTable, List, ListLevel, ListId,
    LevelNumberFormat, LevelNumberFormatN, LevelStart, LevelText, ListOverride,
    // FontCharset and FontCodePage are acted on inside the font table; Red, Green and Blue are the
    // colour table's components.
    FontNumber, FontCharset, FontCodePage, Red, Green, Blue,
    // fields and objects
    Field, FieldInstruction, FieldResult, Object, Result, Shape, ShapeResult,
    ShapePicture, NonShapePicture,
    // pictures
    Picture, PngBlip, JpegBlip, OtherBlip, PicWidthGoal, PicHeightGoal, PicWidth, PicHeight,
    PicScaleX, PicScaleY,
    // character formatting
    Plain, Bold, Italic, Underline, UnderlineWord, UnderlineDouble, UnderlineDotted,
    UnderlineDash, UnderlineWave, UnderlineThick, UnderlineNone, Strike, StrikeDouble,
    FontSize, Font, ForeColor, Highlight, BackColor, Super, Sub, NoSuperSub, Up, Down,
    Caps, SmallCaps, Hidden, FootnoteMark,
    // paragraph formatting
    Pard, AlignLeft, AlignCentre, AlignRight, AlignJustify, FirstIndent, LeftIndent,
    RightIndent, SpaceBefore, SpaceAfter, LineSpacing, LineMultiple, InTable, TableDepth,
    PageBreakBefore, ListOverrideNumber, ListLevelNumber, KeepWithNext,
    // tab stops
    TabPosition, BarTab, TabRight, TabCentre, TabDecimal, LeaderDots, LeaderMiddleDots,
    LeaderHyphens, LeaderUnderline, LeaderThick, LeaderEquals,
    // legacy numbering
    LegacyNumbering, LegacyText, LegacyTextAfter, LegacyTextBefore, LegacyBullet, LegacyBody,
    LegacyLevel, LegacyDecimal, LegacyUpperLetter, LegacyLowerLetter, LegacyUpperRoman,
    LegacyLowerRoman, LegacyStart, LegacyFont, ListText,
    // breaks and characters
    Par, Sect, Line, Tab, Page, Cell, Row, RowDefaults, CellRight, NestCell, NestRow,
    NestTableProperties,
    EmDash, EnDash, Bullet, LeftQuote, RightQuote, LeftDoubleQuote, RightDoubleQuote,
    EnSpace, EmSpace, QmSpace, ZeroWidthJoiner, ZeroWidthNonJoiner,
};

// Returns Kw::Unknown for any name that is not listed, including an empty one.
Kw keyword(QByteArrayView name);

} // namespace rtf
