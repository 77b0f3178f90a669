#pragma once
// Tab stops between RTF and a QTextBlockFormat, shared by the reader, the
// writer and the leader painter.
//
// RTF measures a stop from the text column's left edge; Qt lays a tab out
// from the start of the line it stands in. A block's Qt positions are
// therefore kept relative to its first line's start (left indent plus
// first-line indent), so the first line - where tabs stand in practice -
// lines up as a word processor shows it. Qt's tab has no leader and Qt knows
// no bar tab: both are kept in the block's own properties (RtfProperties.h).

#include "core/Units.h"

#include <QList>
#include <QTextOption>

class QTextBlockFormat;

namespace rtf {

// A decimal stop aligns on the Polish decimal separator.
constexpr char16_t DecimalTabDelimiter = u',';

// At most this many stops a paragraph, as word processors allow.
constexpr int MaxTabStops = 64;

enum class TabLeader : quint8 { None, Dots, MiddleDots, Hyphens, Underline, ThickLine, Equals };

struct TabStop {
    units::Twips position; // from the text column's left edge
    QTextOption::TabType type = QTextOption::LeftTab;
    TabLeader leader = TabLeader::None;
    bool bar = false; // \tb: a vertical line, not a stop
    bool operator==(const TabStop &) const = default;
};

// Puts the stop in position order; a stop (or a bar) at a position already
// taken by one replaces it. Returns false when the list is full.
bool insertTabStop(QList<TabStop> &stops, const TabStop &stop);

// Sets the block's Qt tab positions, leaders and bar tabs; origin is where
// its first line starts (left indent plus first-line indent).
void setTabStops(QTextBlockFormat &format, const QList<TabStop> &stops, units::Twips origin);

// The block's stops as RTF has them, in position order.
QList<TabStop> tabStops(const QTextBlockFormat &format, units::Twips origin);

// The leader of each of the block's Qt tab positions (None where it has none).
QList<TabLeader> tabLeaders(const QTextBlockFormat &format);

} // namespace rtf
