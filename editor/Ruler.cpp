#include "editor/Ruler.h"

#include "core/Units.h"
#include "editor/RichEdit.h"
#include "editor/RulerMarker.h"
#include "ui/CommandRunner.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {
constexpr int FirstTop = 0;
constexpr int LowerTop = 7;
constexpr int MarkerCentre = 4;
} // namespace

Ruler::Ruler(RichEdit *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("Panel6"));
    setFixedHeight(StripHeight);
    setAutoFillBackground(true);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->size().width() : 1024;
    m_scale = new QLabel(this);
    m_scale->setObjectName(QStringLiteral("Ruler"));
    m_scale->setGeometry(0, ScaleTop, width, ScaleHeight);
    m_scale->setPixmap(ScalePicture(width));

    m_first = new RulerMarker(RulerMarker::Point::Down, QStringLiteral("PoczAkap"),
                              QStringLiteral("Wcięcie początku akapitu"), this);
    m_left = new RulerMarker(RulerMarker::Point::Up, QStringLiteral("LMarg"),
                             QStringLiteral("Lewe wcięcie akapitu"), this);
    m_right = new RulerMarker(RulerMarker::Point::Up, QStringLiteral("PMarg"),
                              QStringLiteral("Prawe wcięcie akapitu"), this);
    m_first->move(0, FirstTop);
    m_left->move(0, LowerTop);
    m_right->move(0, LowerTop);

    ConnectCommand(m_first, &RulerMarker::pressed, this, [this](Qt::MouseButton b) { PoczAkapMouseDown(b); });
    ConnectCommand(m_first, &RulerMarker::moved, this, [this](int x) { PoczAkapMouseMove(x); });
    ConnectCommand(m_first, &RulerMarker::released, this, &Ruler::PoczAkapMouseUp);
    ConnectCommand(m_left, &RulerMarker::pressed, this, [this](Qt::MouseButton b) { LmargMouseDown(b); });
    ConnectCommand(m_left, &RulerMarker::moved, this, [this](int x) { LmargMouseMove(x); });
    ConnectCommand(m_left, &RulerMarker::released, this, &Ruler::LmargMouseUp);
    ConnectCommand(m_right, &RulerMarker::pressed, this, [this](Qt::MouseButton b) { PMargMouseDown(b); });
    ConnectCommand(m_right, &RulerMarker::moved, this, [this](int x) { PMargMouseMove(x); });
    ConnectCommand(m_right, &RulerMarker::released, this, &Ruler::PMargMouseUp);

    connect(m_editor, &RichEdit::mouseReleased, this, &Ruler::LmargMouseUp);
    // The right marker stands at a distance from the editor's right edge:
    // when the text area changes width, it is placed again.
    m_editor->viewport()->installEventFilter(this);
}

// Four thirds and three quarters, cut towards zero, the way the older
// clients computed them in extended precision: for whole numbers the units'
// conversions by way of twips give exactly those integer quotients.
int Ruler::PixelsFromPoints(int points) { return units::wholePixels(toPixels(units::Points(points))); }
int Ruler::PointsFromPixels(int pixels) { return toPoints(units::Pixels(pixels)).value(); }

// Grey ticks every 20 points (26.67 pixels) on white, in rows 1 to 4.
QPixmap Ruler::ScalePicture(int width)
{
    QPixmap picture(qMax(1, width), ScaleHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QColor(128, 128, 128));
    for (int i = 0; i <= width / 20; ++i) {
        const int x = int(std::lround(toPixels(units::Points(20 * i)).value()));
        if (x < width)
            painter.drawLine(x, 1, x, 4);
    }
    return picture;
}

int Ruler::clientWidth() const { return m_editor->clientWidth(); }
int Ruler::outerWidth() const { return m_editor->outerWidth(); }
int Ruler::clamped(int column) const { return qBound(0, column, clientWidth()); }

void Ruler::placeFirst()
{
    m_first->setPosition(PixelsFromPoints(m_editor->firstIndent()) + 2);
}

void Ruler::placeLeft()
{
    const richtext::ParaIndents in = m_editor->indents();
    m_left->setPosition(PixelsFromPoints(in.left + in.first) + 2);
}

void Ruler::placeRight()
{
    m_right->setPosition((clientWidth() - 6) - PixelsFromPoints(m_editor->rightIndent() + 6));
}

void Ruler::PlaceMarkers()
{
    placeFirst();
    placeLeft();
    placeRight();
}

void Ruler::SetStartIndents()
{
    m_draggingFirst = m_draggingLeft = m_draggingRight = false;
    m_editor->setUpQuietly([this] {
        m_editor->setLeftIndent(StartIndent);
        m_editor->setFirstIndent(StartIndent);
        placeLeft();
        placeFirst();
        m_editor->setRightIndent(StartIndent);
        placeRight();
    });
}

// A drag changes the document, so it starts only where the user may edit.
bool Ruler::startDrag()
{
    if (m_editor->isReadOnly())
        return false;
    m_dragChanged = false;
    return true;
}

// ---- first-line marker: any mouse button drags it ----

void Ruler::PoczAkapMouseDown(Qt::MouseButton)
{
    m_draggingFirst = startDrag();
}

void Ruler::PoczAkapMouseMove(int x)
{
    if (!m_draggingFirst)
        return;
    const int p = clamped(m_first->position() + x - MarkerCentre);
    m_first->setPosition(p);
    m_dragChanged |= m_editor->setFirstIndent(PointsFromPixels(p - 1), m_dragChanged);
    // The following lines stay where the left marker shows them.
    const int left = PointsFromPixels(m_left->position() - 1) - m_editor->firstIndent();
    m_dragChanged |= m_editor->setLeftIndent(left, m_dragChanged);
}

void Ruler::PoczAkapMouseUp()
{
    placeFirst();
    m_draggingFirst = false;
}

// ---- left marker: carries the first-line marker along ----

void Ruler::LmargMouseDown(Qt::MouseButton button)
{
    m_draggingLeft = button == Qt::LeftButton && startDrag();
}

void Ruler::LmargMouseMove(int x)
{
    if (!m_draggingLeft)
        return;
    const int delta = x - MarkerCentre;
    const int p = clamped(m_first->position() + delta);
    m_first->setPosition(p);
    const int f = PointsFromPixels(p - 1);
    m_dragChanged |= m_editor->setFirstIndent(f, m_dragChanged);

    int l = m_left->position() + delta;
    if (l > clientWidth()) {
        m_left->setPosition(clientWidth());
        return;
    }
    if (l < 0) {
        m_left->setPosition(0);
        m_dragChanged |= m_editor->setLeftIndent(0, m_dragChanged);
        return;
    }
    m_left->setPosition(l);
    // While the first line can still move, both lines move together and
    // keep their distance; once it stands at the left edge, L changes.
    if (f == 0) {
        const int left = PointsFromPixels(l - 1) - m_editor->firstIndent();
        m_dragChanged |= m_editor->setLeftIndent(left, m_dragChanged);
    }
}

void Ruler::LmargMouseUp()
{
    placeLeft();
    placeFirst();
    m_draggingLeft = false;
}

// ---- right marker: whole tens of points ----

void Ruler::PMargMouseDown(Qt::MouseButton button)
{
    m_draggingRight = button == Qt::LeftButton && startDrag();
}

void Ruler::PMargMouseMove(int x)
{
    if (!m_draggingRight)
        return;
    const int r = clamped(m_right->position() + x - MarkerCentre);
    m_right->setPosition(r);
    // Division of ints cuts towards zero, as the rounding to tens expects.
    const int right = ((PointsFromPixels(outerWidth() - r + 2) - 12 + 5) / 10) * 10;
    m_dragChanged |= m_editor->setRightIndent(right, m_dragChanged);
}

void Ruler::PMargMouseUp()
{
    placeRight();
    m_draggingRight = false;
}

bool Ruler::eventFilter(QObject *watched, QEvent *event)
{
    // While the user drags it, the right marker stays under the mouse (a
    // scroll bar may come or go as the lines rewrap).
    if (watched == m_editor->viewport() && event->type() == QEvent::Resize && !m_draggingRight)
        placeRight();
    return QWidget::eventFilter(watched, event);
}
