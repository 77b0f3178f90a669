#include "ui/BusyCursor.h"

#include "store/mojeDB.h"

#include <QApplication>
#include <QCursor>

namespace {

// Whether the override cursor on top of the stack is the one put there by
// the hook; others' override cursors are left alone.
bool g_overridden = false;

void showPointer(PointerShape shape)
{
    if (shape == PointerShape::Default) {
        if (g_overridden)
            QApplication::restoreOverrideCursor();
        g_overridden = false;
        return;
    }
    // SQL wait: the arrow with the hourglass; the plain wait is the hourglass.
    const QCursor cursor(shape == PointerShape::SQLWait ? Qt::BusyCursor : Qt::WaitCursor);
    if (g_overridden)
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
    g_overridden = true;
}

} // namespace

void InstallBusyPointerHook() { setPointerHook(showPointer); }
