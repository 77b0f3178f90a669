#pragma once
// The properties a group carries. A new group starts from a copy of the
// enclosing one, so everything here is cheap to copy: small values, strings
// and lists kept in the builder's tables and named by index, and the
// paragraph's tab stops as an implicitly shared list (a copy shares the
// stops until a \tx in the new group changes them).

#include "core/Units.h"
#include "editor/rtf/RtfTabs.h"

#include <QList>
#include <QtGlobal>

namespace rtf {

enum class Destination : quint8 {
    Text,           // shown in the document
    Skip,           // ignored with everything inside
    SkipUnlessResult, // ignored, but a nested \ud, \result or \shprslt is shown
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    ListTable,
    ListLevelText,
    ListOverrideTable,
    LegacyNumbering,   // {\*\pn ...}
    LegacyNumberText,  // {\pntxta ...} {\pntxtb ...}
};

enum class VerticalShift : quint8 { None, Super, Sub };

struct CharState {
    int font = -1;          // RTF font number, -1 = none given
    int halfPoints = 24;    // \fs
    int foreground = 0;     // colour table index, 0 = automatic
    int background = 0;     // \highlight or \cb
    int link = 0;           // index of the hyperlink target, 0 = none
    quint8 underline = 0;   // QTextCharFormat::UnderlineStyle
    VerticalShift shift = VerticalShift::None;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;

    bool operator==(const CharState &) const = default;
};

struct ParaState {
    units::Twips firstIndent;
    units::Twips leftIndent;
    units::Twips rightIndent;
    units::Twips spaceBefore;
    units::Twips spaceAfter;
    units::Twips lineSpacing; // \sl: 0 single, > 0 at least, < 0 exactly
    int listOverride = 0; // \ls
    int listLevel = 0;    // \ilvl
    int legacyNumbering = 0; // index of a \pn definition, 0 = none
    int tableDepth = 0;   // \itap
    QList<TabStop> tabs;  // in position order, at most MaxTabStops
    quint8 tabType = 0;   // QTextOption::TabType of the next \tx
    quint8 tabLeader = 0; // TabLeader of the next \tx
    quint8 alignment = 0; // 0 left, 1 centre, 2 right, 3 justified
    bool multipleSpacing = false; // \slmult1
    bool inTable = false;
    bool pageBreakBefore = false;
    bool keepWithNext = false; // \keepn

    bool operator==(const ParaState &) const = default;
};

struct GroupState {
    CharState chr;
    ParaState para;
    Destination destination = Destination::Text;
    int unicodeSkip = 1; // \uc
    bool starred = false; // the group began with \*
};

} // namespace rtf
