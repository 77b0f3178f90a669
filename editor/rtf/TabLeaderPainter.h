#pragma once
// What Qt's text layout leaves undrawn: the leader that fills the gap a tab
// leaves before a stop with a leader (dots, middle dots, hyphens, equals
// signs, a thin or a thick line), and the vertical line of a bar tab. Drawn
// over the laid-out document, in the tab's own font and colour.

#include <QColor>

class QPainter;
class QRectF;
class QTextDocument;

namespace rtf {

struct LeaderColors {
    QColor text;          // where the text has no colour of its own
    QColor selectedText;  // in the selection, as selected text is drawn
    int selectionStart = 0, selectionEnd = 0; // document positions
};

// The painter's origin is the document's; clip is in document coordinates.
// The painter may be scaled (a page of a document laid out for the screen,
// drawn on a printer): the leaders are measured and drawn at the resolution
// the document was laid out for, as its text is.
void paintTabLeaders(QPainter &painter, const QTextDocument &document, const QRectF &clip,
                     const LeaderColors &colors);

} // namespace rtf
