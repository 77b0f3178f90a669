// The main window as built, before any start-up step: caption, menus,
// formatting toolbar and the left panel's layout.

#include "app/MainMenu.h"
#include "app/Unit1.h"
#include "app/WindowFit.h"
#include "app/messTes.h"
#include "editor/FieldsPane.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "editor/Ruler.h"
#include "ui/TNVXComboBox.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

// Checks the main window right after construction, with no start-up step run. initTestCase builds
// one window over a session-bus host channel and waits until it is exposed. Every test reads that
// same window, and cleanupTestCase deletes it before the channel it was given. The tests walk the
// menu tree, the format toolbar's actions and widgets, and the panel geometry, finding widgets by
// object name. Because the window is shared, toolBarControls turns editing back off before it
// ends, and leftPanelLayout, run last, resizes the window itself.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void caption();
    void menuBar();
    void searchItemHasItsShortcut();
    void radioPairs();
    void toolBarOrder();
    void toolBarControls();
    void leftPanelLayout();

private:
    // findChild searches recursively by object name. On a miss, the name is logged and null is
    // returned to the caller.
    template <class T> T *child(const char *name)
    {
        T *found = m_form->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }
    // Owned raw pointer, deleted after the form that was given it.
    messTes::HostChannel *m_channel = nullptr;
    TForm1 *m_form = nullptr;
};

void TestMainWindow::initTestCase()
{
    // The form takes an argument list and this channel. It is shown and exposed before any test
    // reads its sizes or visibility.
    m_channel = new messTes::HostChannel(QDBusConnection::sessionBus());
    m_form = new TForm1({QStringLiteral("folianto")}, m_channel);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestMainWindow::cleanupTestCase()
{
    delete m_form;
    delete m_channel;
}

void TestMainWindow::caption()
{
    // An exact match, the runs of blanks between the parts included.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Norvex     Vellumar   2.2.2.2"));
}

// The whole menu bar as the user sees it, with each item's designer name
// (how pictures and tests name it): menus and sub-menus (">"), items in
// order, separators ("-"), the radio items with their state ("(o)" chosen,
// "( )" not).
void TestMainWindow::menuBar()
{
    const QStringList expected{
        "Wycinki1 Wycinki >",
        "  Zapamitajjakonowy2 Zapamiętaj jako nowy",
        "  Utwrzautomatyczniezdokumentu1 Utwórz automatycznie z dokumentu",
        "  Zmie1 Zmień",
        "  Zmienazw1 Zmień nazwę",
        "  Usu2 Usuń",
        "  Usuwszystkie1 Usuń wszystkie",
        "  -",
        "  Wstawwszystkiedoschematu1 Wstaw wszystkie do schematu",
        "  -",
        "  Znajdwycinek1 Znajdź wycinek",
        "  Szukajwtreci1 Szukaj w treści ...",
        "  Wybierajwgschematw1 Wybieraj wg schematów (o)",
        "  Wybierajwggrup1 Wybieraj wg grup ( )",
        "  -",
        "  Grupywycinkw1 Grupy wycinków >",
        "    Nowa1 Nowa",
        "    Zmienazw3 Zmień nazwę",
        "    Usu3 Usuń",
        "    -",
        "    Usuwycinekzgrupy1 Odłącz wycinek z grupy",
        "Schematy1 Schematy >",
        "  Zapamitajjakonowy1 Zapamiętaj jako nowy",
        "  Zmie2 Zapisz",
        "  Zmienazw2 Zmień nazwę",
        "  Usu1 Usuń",
        "  -",
        "  Wyczy1 Wyczyść listę z wycinków",
        "  -",
        "  Znajdwycinekzeschematu1 Znajdź wycinek ze schematu",
        "  WybierajzwszystkichSchem1 Wybieraj z wszystkich  (o)", // the caption ends with a blank
        "  WybierajzgrupySchem1 Wybieraj z grupy ... ( )",
        "  -",
        "  Grupyschematw1 Grupy schematów >",
        "    Nowa2 Nowa",
        "    Zmienazw4 Zmień nazwę",
        "    Usu4 Usuń",
        "    -",
        "    Przyczschematdogrupy1 Przyłącz schemat do grupy ...",
        "    Odczschematodgrupy1 Odłącz schemat od grupy",
        "Dokument1 Dokument >",
        "  Kopiuj2 Kopiuj",
        "  Pozwledytowa1 Pozwól edytować",
        "  Zapiszjako1 Zapisz jako ...",
        "  -",
        "  Drukuj1 Drukuj ...",
        "  ZapiszjakoPDF1 Zapisz jako PDF ...",
        "  -",
        "  Wstawpole1 Wstaw pole ...",
        "  Poladokumentu1 Pola dokumentu (o)",
        "  Sprawdzajpisowni1 Sprawdzaj pisownię (o)",
        "Info1 Info >",
        "  Uprawnienia1 Uprawnienia",
        "  Pomoc1 Pomoc",
        "  -",
        "  OProgramie1 O programie",
    };
    // shown gets one line per action; disabled gets the object name of every disabled
    // non-separator action.
    QStringList shown;
    QStringList disabled;
    // walk is a std::function so that the lambda can call itself for sub-menus, adding two spaces
    // per level. Grupywycinkw1 inside Wycinki1 gets two spaces, and its item Nowa1 gets four.
    std::function<void(const QList<QAction *> &, const QString &)> walk = [&](const QList<QAction *> &actions,
                                                                             const QString &indent) {
        for (QAction *a : actions) {
            if (a->isSeparator()) {
                shown << indent + u'-';
                continue;
            }
            // The format is indent, object name, a space, then the text. An action with a menu
            // gets " >", and because of the else-if it never also gets a radio mark; a checkable
            // item gets " (o)" or " ( )".
            QString line = indent + a->objectName() + u' ' + a->text();
            if (a->menu())
                line += QStringLiteral(" >");
            else if (a->isCheckable())
                line += a->isChecked() ? QStringLiteral(" (o)") : QStringLiteral(" ( )");
            shown << line;
            if (!a->isEnabled())
                disabled << a->objectName();
            if (a->menu())
                walk(a->menu()->actions(), indent + QStringLiteral("  "));
        }
    };
    walk(m_form->menuBar()->actions(), QString());
    // Whole-list equality, so any added, moved, renamed or re-captioned item fails the test.
    QCOMPARE(shown, expected);
    // Every item's command is wired when the window is built; only the
    // rights switch some off, later, at start, and "Wstaw pole ..." waits
    // for editing to be allowed.
    QCOMPARE(disabled, QStringList{QStringLiteral("Wstawpole1")});
}

void TestMainWindow::searchItemHasItsShortcut()
{
    // MenuItem finds the action by object name; the expected shortcut is Ctrl+Shift+F.
    QAction *item = Unit1::MenuItem(*m_form, QStringLiteral("Szukajwtreci1"));
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // The menu structure's field must point at the same action object.
    QCOMPARE(m_form->menu().Szukajwtreci1, item);
    // Opened on first use only.
    QVERIFY(!m_form->contentSearch());
}

void TestMainWindow::radioPairs()
{
    // In each pair the first item is checked and the second is not, and both share one exclusive
    // group, so checking either unchecks the other.
    for (const auto &[first, second] : {std::pair{"Wybierajwgschematw1", "Wybierajwggrup1"},
                                        std::pair{"WybierajzwszystkichSchem1", "WybierajzgrupySchem1"}}) {
        QAction *a = Unit1::MenuItem(*m_form, QLatin1String(first));
        QAction *b = Unit1::MenuItem(*m_form, QLatin1String(second));
        QVERIFY(a && b);
        QVERIFY(a->isChecked());
        QVERIFY(!b->isChecked());
        QVERIFY(a->actionGroup() && a->actionGroup() == b->actionGroup());
        QVERIFY(a->actionGroup()->isExclusive());
    }
}

void TestMainWindow::toolBarOrder()
{
    FormatToolBar *bar = m_form->TBREdit();
    QCOMPARE(bar->objectName(), QStringLiteral("TBREdit"));
    // Takes every action's object name, including the widget actions for the gaps, the font list
    // and the size box.
    QStringList names;
    for (QAction *a : bar->actions())
        names << a->objectName();
    QCOMPARE(names, (QStringList{"ToolButton1", "TBCofnij", "ToolButton4", "TBWytnij", "TBKopiuj",
                                 "TBWklej", "ToolButton8", "TBKopFor", "TBWklFor", "ToolButton16",
                                 "TBWstawDate", "ToolButton24", "CBCzcionki", "SEditFSize", "TBBold",
                                 "TBItalic", "TBUnderline", "ToolButton9", "TBLeftJustify", "TBMiddle",
                                 "TBRightJustify", "ToolButton5", "TBOrder"}));
}

void TestMainWindow::toolBarControls()
{
    FormatToolBar *bar = m_form->TBREdit();
    // The toolbar starts disabled at a fixed height of 25 until editing is allowed.
    QVERIFY(!bar->isEnabled());
    QCOMPARE(bar->height(), 25);
    const QList<std::pair<const char *, const char *>> hints = {
        {"ToolButton1", "Otwórz ..."}, {"TBCofnij", "Cofnij"}, {"TBWytnij", "Wytnij"},
        {"TBKopiuj", "Kopiuj"}, {"TBWklej", "Wklej"}, {"TBKopFor", "Kopiuj format"},
        {"TBWklFor", "Wklej format"}, {"TBWstawDate", "Wstaw datę..."}, {"TBBold", "Pogrubienie"},
        {"TBItalic", "Kursywa"}, {"TBUnderline", "Podkreślenie"}, {"TBLeftJustify", "Do lewej"},
        {"TBMiddle", "Wyśrodkuj"}, {"TBRightJustify", "Do prawej"}, {"TBOrder", "Zamień na..."}};
    // Each hinted button needs a matching tooltip and accessible name, must start disabled, and
    // must have a non-null 16x16 icon.
    for (const auto &[name, hint] : hints) {
        QAction *action = bar->button(QLatin1String(name));
        QVERIFY2(action, name);
        QCOMPARE(action->toolTip(), QString::fromUtf8(hint));
        // Screen readers name the button by its hint.
        QCOMPARE(bar->widgetForAction(action)->accessibleName(), QString::fromUtf8(hint));
        QVERIFY2(!action->isEnabled(), name);
        QVERIFY2(!action->icon().pixmap(16, 16).isNull(), name);
    }
    // Style and alignment buttons, plus TBOrder, keep a checked state.
    for (const char *toggle : {"TBBold", "TBItalic", "TBUnderline", "TBLeftJustify", "TBMiddle",
                               "TBRightJustify", "TBOrder"})
        QVERIFY2(bar->button(QLatin1String(toggle))->isCheckable(), toggle);
    // The gaps are child widgets found by name, each 8 pixels wide.
    for (const char *gap : {"ToolButton4", "ToolButton8", "ToolButton16", "ToolButton24",
                            "ToolButton9", "ToolButton5"}) {
        QWidget *widget = bar->findChild<QWidget *>(QLatin1String(gap));
        QVERIFY2(widget, gap);
        QCOMPARE(widget->width(), 8);
    }
    QComboBox *fonts = bar->fontList();
    QCOMPARE(fonts->objectName(), QStringLiteral("CBCzcionki"));
    QCOMPARE(fonts->width(), 93);
    QVERIFY(!fonts->isEditable());
    QCOMPARE(fonts->toolTip(), QStringLiteral("Wybierz czcionkę"));
    QCOMPARE(fonts->accessibleName(), fonts->toolTip());
    // The size box runs from 0 to 100 and starts at 0. Its line edit is read-only, so typing
    // cannot change the value.
    QSpinBox *size = bar->sizeBox();
    QCOMPARE(size->minimum(), 0);
    QCOMPARE(size->maximum(), 100);
    QCOMPARE(size->value(), 0);
    QCOMPARE(size->toolTip(), QStringLiteral("Rozmiar czcionki"));
    QCOMPARE(size->accessibleName(), size->toolTip());
    QVERIFY(size->findChild<QLineEdit *>()->isReadOnly());
    QCOMPARE(bar->dateMenu()->objectName(), QStringLiteral("PopupMenu1"));
    QCOMPARE(bar->dateMenu()->actions().size(), 2);

    // Switching editing on enables every control together.
    bar->setEditingEnabled(true);
    QVERIFY(bar->isEnabled());
    QVERIFY(bar->button(QStringLiteral("TBBold"))->isEnabled());
    // Turning editing off again restores the disabled state that later tests on the shared window
    // expect.
    bar->setEditingEnabled(false);
    QVERIFY(!bar->button(QStringLiteral("TBBold"))->isEnabled());
}

void TestMainWindow::leftPanelLayout()
{
    // The window is set to its design geometry. QTRY_COMPARE retries, because a shown window's
    // resize can take effect later.
    m_form->setGeometry(Unit1::DesignGeometry);
    QTRY_COMPARE(m_form->size(), Unit1::DesignGeometry.size());
    QCOMPARE(m_form->statusBar()->height(), 19);
    QVERIFY(m_form->statusBar()->currentMessage().isEmpty());

    // PanelLeft is 376 wide and PanelWyc 185. With the 3-pixel gap, 185 + 3 + PanelSchem = 376
    // leaves PanelSchem 188.
    QCOMPARE(child<QWidget>("PanelLeft")->width(), 376);
    QWidget *snippetColumn = child<QWidget>("PanelWyc");
    QWidget *schemaColumn = child<QWidget>("PanelSchem");
    QCOMPARE(snippetColumn->width(), 185);
    QCOMPARE(snippetColumn->minimumWidth(), 100);
    QCOMPARE(schemaColumn->minimumWidth(), 100);
    QCOMPARE(snippetColumn->width() + 3 + schemaColumn->width(), 376);

    struct Expect { const char *label; const char *text; const char *selector; const char *list; };
    // Both columns share one layout: a label at (10,5) in a 46-pixel header, a selector at (5,19)
    // sized 171x22, and a list that starts at y 46 and reaches the bottom of its parent.
    for (const Expect &e : {Expect{"LabelWyc", "Wycinki wg schematów", "CBWyc", "LBWyc"},
                            Expect{"LabelSchem", "Schematy", "CBSchem", "LBSchem"}}) {
        QLabel *label = child<QLabel>(e.label);
        QCOMPARE(label->text(), QString::fromUtf8(e.text));
        QCOMPARE(label->pos(), QPoint(10, 5));
        QCOMPARE(label->parentWidget()->height(), 46);
        QVERIFY(label->width() >= label->sizeHint().width()); // not clipped
        TNVXComboBox *selector = child<TNVXComboBox>(e.selector);
        QCOMPARE(selector->geometry(), QRect(5, 19, 171, 22));
        QListWidget *list = child<QListWidget>(e.list);
        QCOMPARE(list->y(), 46);
        QCOMPARE(list->parentWidget()->height(), list->y() + list->height());
    }
    RichEdit *preview = child<RichEdit>("REWyc");
    // RichEdit speaks in font units: its height() is a character height.
    QCOMPARE(preview->geometry().height(), 94);
    // The splitters leave 3 pixels between their parts (a handle's grab area
    // may be wider and overlap them).
    QCOMPARE(preview->y() - child<QWidget>("SplitterColumns")->geometry().bottom() - 1, 3);
    // The editor panel starts 3 pixels right of the 376-wide left panel, at x 379.
    QCOMPARE(child<QWidget>("PanelEditor")->x() - 376, 3);

    QVERIFY(m_form->REdit()->isReadOnly());
    QCOMPARE(m_form->REdit()->objectName(), QStringLiteral("REdit"));
    // The ruler strip lies between the toolbar and the document, as wide as it.
    Ruler *ruler = m_form->Panel6();
    QCOMPARE(ruler->objectName(), QStringLiteral("Panel6"));
    QCOMPARE(ruler->height(), 18);
    // Each widget's origin is mapped into form coordinates, so widgets with different parents
    // compare. The toolbar's bottom must meet the ruler's top, and the ruler's bottom the
    // document's top.
    const auto top = [this](const QWidget *widget) { return widget->mapTo(m_form, QPoint(0, 0)).y(); };
    QCOMPARE(top(m_form->TBREdit()) + m_form->TBREdit()->height(), top(ruler));
    QCOMPARE(top(ruler) + ruler->height(), top(m_form->REdit()));
    QCOMPARE(ruler->width(), m_form->REdit()->width());
    // The fields pane, beside the ruler and the document, waits for fields.
    QVERIFY(!m_form->fieldsPane()->isVisible());
    // The document is as wide as the toolbar, and so, by the ruler check above, as wide as the
    // ruler too.
    QCOMPARE(m_form->REdit()->width(), m_form->TBREdit()->width());
}

// Supplies main, which creates the application and runs every slot of TestMainWindow in
// declaration order.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
