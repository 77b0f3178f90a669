/*
 * Reports key presses, clicks, wheel turns and touch starts to IdleCommit as user activity.
 */
#include "app/UserActivity.h"

#include "store/IdleCommit.h"

#include <QEvent>

bool UserActivity::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        IdleCommit::NoteUserActivity();
        break;
    default:
        break;
    }
    // Every event still reaches its receiver untouched.
    return QObject::eventFilter(watched, event);
}
