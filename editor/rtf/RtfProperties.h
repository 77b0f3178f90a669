#pragma once
// Properties of Qt's text formats that the reader sets and the writer, the
// editor and the leader painter read back. Lengths in a QTextBlockFormat are
// document pixels (core/Units.h); character sizes are point sizes.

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
    // On the QTextImageFormat of a frame shown in a picture's place
    // (RtfPicture.h): the picture's own bytes (QByteArray), and what the
    // writer needs to give it back (QList<int>: 1 for JPEG, 0 for PNG; width
    // and height in pixels; width and height goals in twips).
    OriginalPictureData = QTextFormat::UserProperty + 6,
    OriginalPictureInfo = QTextFormat::UserProperty + 7,
};

} // namespace rtf
