/*
 * Builds the main window's menu bar from four constant tables of lines, one per top menu, which
 * fillMenu walks in order. Each line makes an item, a radio or check item or a separator, or opens
 * or closes a sub-menu, and stores what it made into its MainMenu member through a
 * pointer-to-member. Separator names come from one counter shared across all four menus, so the
 * order in which BuildMainMenu fills the menus fixes those names. MenuItem and ItemEnabled read
 * the built bar afterwards.
 */
#include "app/MainMenu.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace Unit1 {

namespace {

// One line of a menu: an item, a radio item or a check item (its member,
// name, caption), a separator, or the start and end of a sub-menu (its
// member).
struct Line {
    // SubMenu and SubEnd bracket the lines that go into a sub-menu; the kind decides which fields
    // fillMenu reads.
    enum Kind { Item, Separator, SubMenu, SubEnd, Radio, Check };
    Kind kind;
    const char *name;
    const char *caption;
    // The MainMenu member that receives the made action (items, radios, checks) or sub-menu; a
    // line fills one of the two, and separators and SubEnd fill neither.
    QAction *MainMenu::*item = nullptr;
    QMenu *MainMenu::*menu = nullptr;
    const char *keys = nullptr; // the item's shortcut, in QKeySequence's words
};

// Separator and SubEnd lines carry empty names and captions that fillMenu never reads.
constexpr Line Sep{Line::Separator, "", ""};

constexpr Line item(QAction *MainMenu::*member, const char *name, const char *caption)
{
    return {Line::Item, name, caption, member};
}
// The shortcut text is parsed by QKeySequence in its portable form, so "Ctrl+Shift+F" means the
// same on every platform.
constexpr Line item(QAction *MainMenu::*member, const char *name, const char *caption, const char *keys)
{
    return {Line::Item, name, caption, member, nullptr, keys};
}
constexpr Line radio(QAction *MainMenu::*member, const char *name, const char *caption)
{
    return {Line::Radio, name, caption, member};
}
// Checked at start; the window sets the remembered state when it wires it.
constexpr Line check(QAction *MainMenu::*member, const char *name, const char *caption)
{
    return {Line::Check, name, caption, member};
}
constexpr Line subMenu(QMenu *MainMenu::*member, const char *name, const char *caption)
{
    return {Line::SubMenu, name, caption, nullptr, member};
}
constexpr Line SubEnd{Line::SubEnd, "", ""};

const Line WycinkiLines[] = {
    item(&MainMenu::Zapamitajjakonowy2, "Zapamitajjakonowy2", "Zapamiętaj jako nowy"),
    item(&MainMenu::Utwrzautomatyczniezdokumentu1, "Utwrzautomatyczniezdokumentu1", "Utwórz automatycznie z dokumentu"),
    item(&MainMenu::Zmie1, "Zmie1", "Zmień"),
    item(&MainMenu::Zmienazw1, "Zmienazw1", "Zmień nazwę"),
    item(&MainMenu::Usu2, "Usu2", "Usuń"),
    item(&MainMenu::Usuwszystkie1, "Usuwszystkie1", "Usuń wszystkie"),
    Sep,
    item(&MainMenu::Wstawwszystkiedoschematu1, "Wstawwszystkiedoschematu1", "Wstaw wszystkie do schematu"),
    Sep,
    item(&MainMenu::Znajdwycinek1, "Znajdwycinek1", "Znajdź wycinek"),
    item(&MainMenu::Szukajwtreci1, "Szukajwtreci1", "Szukaj w treści ...", "Ctrl+Shift+F"),
    radio(&MainMenu::Wybierajwgschematw1, "Wybierajwgschematw1", "Wybieraj wg schematów"),
    radio(&MainMenu::Wybierajwggrup1, "Wybierajwggrup1", "Wybieraj wg grup"),
    Sep,
    subMenu(&MainMenu::Grupywycinkw1, "Grupywycinkw1", "Grupy wycinków"),
    item(&MainMenu::Nowa1, "Nowa1", "Nowa"),
    item(&MainMenu::Zmienazw3, "Zmienazw3", "Zmień nazwę"),
    item(&MainMenu::Usu3, "Usu3", "Usuń"),
    Sep,
    item(&MainMenu::Usuwycinekzgrupy1, "Usuwycinekzgrupy1", "Odłącz wycinek z grupy"),
    SubEnd,
};

const Line SchematyLines[] = {
    item(&MainMenu::Zapamitajjakonowy1, "Zapamitajjakonowy1", "Zapamiętaj jako nowy"),
    item(&MainMenu::Zmie2, "Zmie2", "Zapisz"),
    item(&MainMenu::Zmienazw2, "Zmienazw2", "Zmień nazwę"),
    item(&MainMenu::Usu1, "Usu1", "Usuń"),
    Sep,
    item(&MainMenu::Wyczy1, "Wyczy1", "Wyczyść listę z wycinków"),
    Sep,
    item(&MainMenu::Znajdwycinekzeschematu1, "Znajdwycinekzeschematu1", "Znajdź wycinek ze schematu"),
    radio(&MainMenu::WybierajzwszystkichSchem1, "WybierajzwszystkichSchem1", "Wybieraj z wszystkich "),
    radio(&MainMenu::WybierajzgrupySchem1, "WybierajzgrupySchem1", "Wybieraj z grupy ..."),
    Sep,
    subMenu(&MainMenu::Grupyschematw1, "Grupyschematw1", "Grupy schematów"),
    item(&MainMenu::Nowa2, "Nowa2", "Nowa"),
    item(&MainMenu::Zmienazw4, "Zmienazw4", "Zmień nazwę"),
    item(&MainMenu::Usu4, "Usu4", "Usuń"),
    Sep,
    item(&MainMenu::Przyczschematdogrupy1, "Przyczschematdogrupy1", "Przyłącz schemat do grupy ..."),
    item(&MainMenu::Odczschematodgrupy1, "Odczschematodgrupy1", "Odłącz schemat od grupy"),
    SubEnd,
};

const Line DokumentLines[] = {
    item(&MainMenu::Kopiuj2, "Kopiuj2", "Kopiuj"),
    item(&MainMenu::Pozwledytowa1, "Pozwledytowa1", "Pozwól edytować"),
    item(&MainMenu::Zapiszjako1, "Zapiszjako1", "Zapisz jako ..."),
    Sep,
    item(&MainMenu::Drukuj1, "Drukuj1", "Drukuj ..."),
    item(&MainMenu::ZapiszjakoPDF1, "ZapiszjakoPDF1", "Zapisz jako PDF ..."),
    Sep,
    item(&MainMenu::Wstawpole1, "Wstawpole1", "Wstaw pole ..."),
    check(&MainMenu::Poladokumentu1, "Poladokumentu1", "Pola dokumentu"),
    check(&MainMenu::Sprawdzajpisowni1, "Sprawdzajpisowni1", "Sprawdzaj pisownię"),
};

const Line InfoLines[] = {
    item(&MainMenu::Uprawnienia1, "Uprawnienia1", "Uprawnienia"),
    item(&MainMenu::Pomoc1, "Pomoc1", "Pomoc"),
    Sep,
    item(&MainMenu::OProgramie1, "OProgramie1", "O programie"),
};

// Captions are shown as they are: a '&' would otherwise become a shortcut.
QString shown(const char *caption)
{
    // For example, "A & B" becomes "A && B", which the menu draws with a single '&'.
    return QString::fromUtf8(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

template <std::size_t N>
void fillMenu(MainMenu &members, QMenu *top, const Line (&lines)[N], int &separatorNumber)
{
    // menu is where lines go now: the top menu, or the sub-menu between SubMenu and SubEnd; radios
    // is the group that consecutive radio lines share.
    QMenu *menu = top;
    QActionGroup *radios = nullptr;
    for (const Line &line : lines) {
        switch (line.kind) {
        case Line::Separator:
            // Separators are named in the order met across all menus: these tables give N1 to N4
            // in Wycinki, N5 to N8 in Schematy, N9 and N10 in Dokument and N11 in Info. A
            // separator also ends a run of radios.
            menu->addSeparator()->setObjectName(QStringLiteral("N%1").arg(++separatorNumber));
            radios = nullptr;
            break;
        case Line::SubMenu:
            // A sub-menu hangs on the top menu, not on the current one, so sub-menus never nest;
            // the menu and its action share the line's name.
            menu = top->addMenu(shown(line.caption));
            menu->setObjectName(QLatin1String(line.name));
            menu->menuAction()->setObjectName(QLatin1String(line.name));
            members.*line.menu = menu;
            radios = nullptr;
            break;
        case Line::SubEnd:
            // Lines after SubEnd go back into the top menu; in these tables each SubEnd is the
            // last line.
            menu = top;
            break;
        case Line::Radio: {
            QAction *action = menu->addAction(shown(line.caption));
            action->setObjectName(QLatin1String(line.name));
            action->setCheckable(true);
            action->setEnabled(false);
            // The first of a pair starts checked; choosing one unchecks the other.
            if (!radios) {
                // The group is parented to the menu, so it is deleted with it; in Wycinki,
                // Wybierajwgschematw1 and Wybierajwggrup1 share one group and the first starts
                // checked.
                radios = new QActionGroup(menu);
                radios->setExclusive(true);
                action->setChecked(true);
            }
            radios->addAction(action);
            members.*line.item = action;
            break;
        }
        case Line::Item:
        case Line::Check: {
            QAction *action = menu->addAction(shown(line.caption));
            action->setObjectName(QLatin1String(line.name));
            // Plain items are not checkable; only lines given keys get a shortcut, and items and
            // checks end a radio run as separators do.
            action->setCheckable(line.kind == Line::Check);
            action->setEnabled(false);
            if (line.keys)
                action->setShortcut(QKeySequence(QLatin1String(line.keys)));
            if (line.kind == Line::Check)
                action->setChecked(true);
            members.*line.item = action;
            radios = nullptr;
            break;
        }
        }
    }
}

template <std::size_t N>
QMenu *addMenu(MainMenu &members, QMenuBar *bar, const char *name, const char *caption, const Line (&lines)[N],
               int &separatorNumber)
{
    // The caption is escaped as the items' captions are, and the top menu and its bar action share
    // the name, as sub-menus do.
    QMenu *menu = bar->addMenu(shown(caption));
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    fillMenu(members, menu, lines, separatorNumber);
    return menu;
}

} // namespace

MainMenu BuildMainMenu(QMainWindow &window)
{
    // The struct holds only pointers: the menus belong to the window's menu bar and outlive the
    // returned copy.
    MainMenu members;
    QMenuBar *bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    int separatorNumber = 0;
    // The call order sets the order of the menus on the bar and the separator numbers.
    members.Wycinki1 = addMenu(members, bar, "Wycinki1", "Wycinki", WycinkiLines, separatorNumber);
    members.Schematy1 = addMenu(members, bar, "Schematy1", "Schematy", SchematyLines, separatorNumber);
    members.Dokument1 = addMenu(members, bar, "Dokument1", "Dokument", DokumentLines, separatorNumber);
    members.Info1 = addMenu(members, bar, "Info1", "Info", InfoLines, separatorNumber);
    return members;
}

QAction *MenuItem(const QMainWindow &window, const QString &objectName)
{
    // findChild searches every descendant of the bar, giving one match, or nullptr when no object
    // has that name.
    return window.menuBar()->findChild<QAction *>(objectName);
}

std::function<bool()> ItemEnabled(const QAction *item)
{
    // The guarded pointer turns null when the action is deleted, so a call after that returns
    // false instead of reaching a deleted object.
    return [item = QPointer<const QAction>(item)] { return item && item->isEnabled(); };
}

} // namespace Unit1
