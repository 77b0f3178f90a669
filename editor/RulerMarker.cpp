#include "editor/RulerMarker.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The two pictures pixel by pixel: K black outline, W white highlight,
// G light grey fill, '.' transparent. Drawn rather than stored, so the
// shape is exact at every size and needs no resource file.
constexpr const char *PointDown[RulerMarker::Height] = {
    "KKKKKKKKK",
    "KWWWWWWGK",
    "KWGGGGGGK",
    "KWGGGGGGK",
    ".KWGGGGK.",
    "..KWGGK..",
    "...KGK...",
    "....K....",
};

constexpr const char *PointUp[RulerMarker::Height] = {
    "....K....",
    "...KWK...",
    "..KWGGK..",
    ".KWGGGGK.",
    "KWGGGGGGK",
    "KWGGGGGGK",
    "KWGGGGGGK",
    "KKKKKKKKK",
};

QRgb pixelColour(char c)
{
    switch (c) {
    case 'K': return qRgb(0, 0, 0);
    case 'W': return qRgb(255, 255, 255);
    case 'G': return qRgb(192, 192, 192);
    default: return qRgba(0, 0, 0, 0);
    }
}

} // namespace

RulerMarker::RulerMarker(Point point, const QString &name, const QString &hint, QWidget *parent)
    : QWidget(parent), m_picture(Picture(point))
{
    setObjectName(name);
    setToolTip(hint);
    setAccessibleName(hint);
    setFixedSize(Width, Height);
    setCursor(Qt::SizeHorCursor);
    // The right button drags the first-line marker; no menu comes in between.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_TranslucentBackground);
}

QPixmap RulerMarker::Picture(Point point)
{
    const char *const *rows = point == Point::Down ? PointDown : PointUp;
    QImage image(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, pixelColour(rows[y][x]));
    return QPixmap::fromImage(image);
}

void RulerMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void RulerMarker::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit pressed(event->button(), at.x(), at.y());
}

// Qt sends moves to the marker the button went down on until it is released,
// also outside it: the mouse capture a drag needs.
void RulerMarker::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit moved(at.x(), at.y());
}

void RulerMarker::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit released(event->button(), at.x(), at.y());
}
