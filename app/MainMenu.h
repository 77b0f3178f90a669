#pragma once
// The main window's menu bar: every menu and item, each QAction named from
// its caption the way the window designer named it, so commands can be wired
// by name. Items start disabled; the room that owns a command enables it when
// it connects its handler.

#include <QAction>
#include <QString>

class QMainWindow;

namespace Unit1 {

void BuildMainMenu(QMainWindow &window);

// The item of that name, or nullptr.
QAction *MenuItem(const QMainWindow &window, const QString &objectName);

// Joins the item of that name to the command that owns it and enables it;
// returns the item (nullptr when there is none).
template <class Receiver, class Slot>
QAction *WireItem(const QMainWindow &window, const char *name, Receiver *receiver, Slot slot)
{
    QAction *item = MenuItem(window, QLatin1String(name));
    if (item) {
        QObject::connect(item, &QAction::triggered, receiver, slot);
        item->setEnabled(true);
    }
    return item;
}

} // namespace Unit1
