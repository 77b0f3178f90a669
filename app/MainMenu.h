#pragma once
// The main window's menu bar: every menu and item, built from one table
// (MainMenu.cpp) into the typed members below. Each QAction keeps the object
// name the window designer gave it (from its caption), so that pictures and
// tests can name an item. Items start disabled; wiring a command to an item
// enables it.

#include <QAction>
#include <QMenu>
#include <QString>

#include <functional>

class QMainWindow;

namespace Unit1 {

struct MainMenu {
    QMenu *Wycinki1 = nullptr;
    QAction *Zapamitajjakonowy2 = nullptr;
    QAction *Utwrzautomatyczniezdokumentu1 = nullptr;
    QAction *Zmie1 = nullptr;
    QAction *Zmienazw1 = nullptr;
    QAction *Usu2 = nullptr;
    QAction *Usuwszystkie1 = nullptr;
    QAction *Wstawwszystkiedoschematu1 = nullptr;
    QAction *Znajdwycinek1 = nullptr;
    QAction *Szukajwtreci1 = nullptr; // Ctrl+Shift+F
    QAction *Wybierajwgschematw1 = nullptr; // radio pair: the browsing mode
    QAction *Wybierajwggrup1 = nullptr;
    QMenu *Grupywycinkw1 = nullptr;
    QAction *Nowa1 = nullptr;
    QAction *Zmienazw3 = nullptr;
    QAction *Usu3 = nullptr;
    QAction *Usuwycinekzgrupy1 = nullptr;

    QMenu *Schematy1 = nullptr;
    QAction *Zapamitajjakonowy1 = nullptr;
    QAction *Zmie2 = nullptr;
    QAction *Zmienazw2 = nullptr;
    QAction *Usu1 = nullptr;
    QAction *Wyczy1 = nullptr;
    QAction *Znajdwycinekzeschematu1 = nullptr;
    QAction *WybierajzwszystkichSchem1 = nullptr; // radio pair: the schema-group filter
    QAction *WybierajzgrupySchem1 = nullptr;
    QMenu *Grupyschematw1 = nullptr;
    QAction *Nowa2 = nullptr;
    QAction *Zmienazw4 = nullptr;
    QAction *Usu4 = nullptr;
    QAction *Przyczschematdogrupy1 = nullptr;
    QAction *Odczschematodgrupy1 = nullptr;

    QMenu *Dokument1 = nullptr;
    QAction *Kopiuj2 = nullptr;
    QAction *Pozwledytowa1 = nullptr;
    QAction *Zapiszjako1 = nullptr;
    QAction *Drukuj1 = nullptr;
    QAction *ZapiszjakoPDF1 = nullptr;
    QAction *Wstawpole1 = nullptr;     // enabled while editing is allowed
    QAction *Poladokumentu1 = nullptr; // check item: the fields pane shown when there are fields
    QAction *Sprawdzajpisowni1 = nullptr; // checkable: the spelling check on or off

    QMenu *Info1 = nullptr;
    QAction *Uprawnienia1 = nullptr;
    QAction *Pomoc1 = nullptr;
    QAction *OProgramie1 = nullptr;
};

MainMenu BuildMainMenu(QMainWindow &window);

// The item of that object name, or nullptr: for tools and tests that name an
// item from outside (the program itself uses the members).
QAction *MenuItem(const QMainWindow &window, const QString &objectName);

// Asks, each time, whether the item is enabled; false when there is no item.
// The rights switch items off at start; a command that can also be reached
// another way (a key, a double click) checks its item's state through this.
std::function<bool()> ItemEnabled(const QAction *item);

} // namespace Unit1
