#include "app/WheelToArrows.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

bool WheelToArrows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);

    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint delta = wheel->angleDelta();
    // A sideways wheel is a different input, not a notch of the wheel we turn
    // into arrows; touchpads also send empty start/end markers of a scroll
    // gesture, which are no notch either.
    if (delta.y() == 0 && (delta.x() != 0 || wheel->phase() == Qt::ScrollBegin
                           || wheel->phase() == Qt::ScrollEnd))
        return QObject::eventFilter(watched, event);

    // Qt would offer the wheel event to every parent in turn; the key press
    // below travels up by itself when the receiver (a list's viewport, say)
    // does not want it.
    wheel->accept();
    const int key = delta.y() > 0 ? Qt::Key_Up : Qt::Key_Down;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(watched, &press);
    return true;
}
