#include "app/MainMenu.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace Unit1 {

namespace {

// One line of a menu: an item (name, caption), a separator (both empty), a
// sub-menu start (caption ending the list with '>'), or a radio item.
struct Line {
    const char *name;
    const char *caption;
    enum Kind { Item, Separator, SubMenu, SubEnd, Radio } kind = Item;
};

constexpr Line Sep{"", "", Line::Separator};

const Line WycinkiLines[] = {
    {"Zapamitajjakonowy2", "Zapamiętaj jako nowy"},
    {"Utwrzautomatyczniezdokumentu1", "Utwórz automatycznie z dokumentu"},
    {"Zmie1", "Zmień"},
    {"Zmienazw1", "Zmień nazwę"},
    {"Usu2", "Usuń"},
    {"Usuwszystkie1", "Usuń wszystkie"},
    Sep,
    {"Wstawwszystkiedoschematu1", "Wstaw wszystkie do schematu"},
    Sep,
    {"Znajdwycinek1", "Znajdź wycinek"},
    {"Wybierajwgschematw1", "Wybieraj wg schematów", Line::Radio},
    {"Wybierajwggrup1", "Wybieraj wg grup", Line::Radio},
    Sep,
    {"Grupywycinkw1", "Grupy wycinków", Line::SubMenu},
    {"Nowa1", "Nowa"},
    {"Zmienazw3", "Zmień nazwę"},
    {"Usu3", "Usuń"},
    Sep,
    {"Usuwycinekzgrupy1", "Odłącz wycinek z grupy"},
    {"", "", Line::SubEnd},
};

const Line SchematyLines[] = {
    {"Zapamitajjakonowy1", "Zapamiętaj jako nowy"},
    {"Zmie2", "Zapisz"},
    {"Zmienazw2", "Zmień nazwę"},
    {"Usu1", "Usuń"},
    Sep,
    {"Wyczy1", "Wyczyść listę z wycinków"},
    Sep,
    {"Znajdwycinekzeschematu1", "Znajdź wycinek ze schematu"},
    {"WybierajzwszystkichSchem1", "Wybieraj z wszystkich ", Line::Radio},
    {"WybierajzgrupySchem1", "Wybieraj z grupy ...", Line::Radio},
    Sep,
    {"Grupyschematw1", "Grupy schematów", Line::SubMenu},
    {"Nowa2", "Nowa"},
    {"Zmienazw4", "Zmień nazwę"},
    {"Usu4", "Usuń"},
    Sep,
    {"Przyczschematdogrupy1", "Przyłącz schemat do grupy ..."},
    {"Odczschematodgrupy1", "Odłącz schemat od grupy"},
    {"", "", Line::SubEnd},
};

const Line DokumentLines[] = {
    {"Kopiuj2", "Kopiuj"},
    {"Pozwledytowa1", "Pozwól edytować"},
    {"Zapiszjako1", "Zapisz jako ..."},
    Sep,
    {"Drukuj1", "Drukuj ..."},
    {"ZapiszjakoPDF1", "Zapisz jako PDF ..."},
};

const Line InfoLines[] = {
    {"Uprawnienia1", "Uprawnienia"},
    {"Pomoc1", "Pomoc"},
    Sep,
    {"OProgramie1", "O programie"},
};

// Captions are shown as they are: a '&' would otherwise become a shortcut.
QString shown(const char *caption)
{
    return QString::fromUtf8(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

template <std::size_t N>
void fillMenu(QMenu *top, const Line (&lines)[N], int &separatorNumber)
{
    QMenu *menu = top;
    QActionGroup *radios = nullptr;
    for (const Line &line : lines) {
        switch (line.kind) {
        case Line::Separator:
            menu->addSeparator()->setObjectName(QStringLiteral("N%1").arg(++separatorNumber));
            radios = nullptr;
            break;
        case Line::SubMenu:
            menu = top->addMenu(shown(line.caption));
            menu->setObjectName(QLatin1String(line.name));
            menu->menuAction()->setObjectName(QLatin1String(line.name));
            radios = nullptr;
            break;
        case Line::SubEnd:
            menu = top;
            break;
        case Line::Radio: {
            QAction *action = menu->addAction(shown(line.caption));
            action->setObjectName(QLatin1String(line.name));
            action->setCheckable(true);
            action->setEnabled(false);
            // The first of a pair starts checked; choosing one unchecks the other.
            if (!radios) {
                radios = new QActionGroup(menu);
                radios->setExclusive(true);
                action->setChecked(true);
            }
            radios->addAction(action);
            break;
        }
        case Line::Item: {
            QAction *action = menu->addAction(shown(line.caption));
            action->setObjectName(QLatin1String(line.name));
            action->setEnabled(false);
            radios = nullptr;
            break;
        }
        }
    }
}

template <std::size_t N>
void addMenu(QMenuBar *bar, const char *name, const char *caption, const Line (&lines)[N],
             int &separatorNumber)
{
    QMenu *menu = bar->addMenu(shown(caption));
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    fillMenu(menu, lines, separatorNumber);
}

} // namespace

void BuildMainMenu(QMainWindow &window)
{
    QMenuBar *bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    int separatorNumber = 0;
    addMenu(bar, "Wycinki1", "Wycinki", WycinkiLines, separatorNumber);
    addMenu(bar, "Schematy1", "Schematy", SchematyLines, separatorNumber);
    addMenu(bar, "Dokument1", "Dokument", DokumentLines, separatorNumber);
    addMenu(bar, "Info1", "Info", InfoLines, separatorNumber);
}

QAction *MenuItem(const QMainWindow &window, const QString &objectName)
{
    return window.menuBar()->findChild<QAction *>(objectName);
}

std::function<bool()> ItemEnabled(const QAction *item)
{
    return [item = QPointer<const QAction>(item)] { return item && item->isEnabled(); };
}

} // namespace Unit1
