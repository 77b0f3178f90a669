#pragma once
// Conventions shared by the reader, the writer and the rich-text control.
//
// Lengths: QTextBlockFormat margins and indents are kept in document pixels
// at 96 dots per inch (1 px = 15 twips, 20 twips = 1 point); character sizes
// are QTextCharFormat point sizes.

#include <QTextFormat>

namespace rtf {

// Custom format properties the reader sets and the writer reads back.
enum Property {
    FontCharset = QTextFormat::UserProperty + 1, // int: \fcharset of the run's font
    ListStart = QTextFormat::UserProperty + 2,   // int, on a QTextListFormat: the first item's number
    // On a QTextBlockFormat (RtfTabs.h): one character per tab position, '0'
    // plus its TabLeader; absent when no stop has a leader.
    TabLeaders = QTextFormat::UserProperty + 3,
    // On a QTextBlockFormat: QList<qreal>, bar tab positions relative to the
    // first line's start, as the tab positions are.
    BarTabs = QTextFormat::UserProperty + 4,
    // On a QTextBlockFormat: bool, the paragraph stays on one page with the
    // next one (\keepn); printing moves it to the next page rather than
    // leave it alone at a page's foot.
    KeepWithNext = QTextFormat::UserProperty + 5,
};

constexpr double twipsToPixels(int twips) { return twips / 15.0; }
constexpr int pixelsToTwips(double px) { return int(px * 15.0 + (px >= 0 ? 0.5 : -0.5)); }

} // namespace rtf
