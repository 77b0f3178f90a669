#pragma once
// The main window's menu bar: every menu and item, each QAction named from
// its caption the way the window designer named it, so commands can be wired
// by name. Items start disabled; the room that owns a command enables it when
// it connects its handler.

#include <QAction>
#include <QString>

#include <functional>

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

// Asks, each time, whether the item is enabled; false when there is no item.
// The rights switch items off at start; a command that can also be reached
// another way (a key, a double click) checks its item's state through this.
std::function<bool()> ItemEnabled(const QAction *item);

} // namespace Unit1
