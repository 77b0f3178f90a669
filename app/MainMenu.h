#pragma once
// The main window's menu bar: every menu and item, each QAction named from
// its caption the way the window designer named it, so commands can be wired
// by name. Items start disabled; the room that owns a command enables it when
// it connects its handler.

#include <QString>

class QAction;
class QMainWindow;

namespace Unit1 {

void BuildMainMenu(QMainWindow &window);

// The item of that name, or nullptr.
QAction *MenuItem(const QMainWindow &window, const QString &objectName);

} // namespace Unit1
