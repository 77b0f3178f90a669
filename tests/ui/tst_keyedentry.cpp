// Keyed entries: the joined form, the one sort order of the lists and
// selectors (run under a non-Polish locale), and the keyed list box every
// list of the main window is made of.

#include "store/TextUtils.h"
#include "tests/common/KeyedEntryText.h"
#include "ui/KeyedListBox.h"
#include "ui/LBDrawItem.h"
#include "ui/TNVXComboBox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Builds a KeyedEntry by brace initialisation so the test rows can be written as plain title and
// key pairs.
KeyedEntry entry(const QString &title, const QString &key) { return {title, key}; }
} // namespace

class TestKeyedEntry : public QObject {
    Q_OBJECT
private slots:
    void joinAndSplit_data();
    void joinAndSplit();
    void order_data();
    void order();
    void sortedInsertRow();
    void selectorsSortLikeTheList();
    void listItemsShowTheTitleAlone();
    void listCommandsByKey();
    void dragsCopyAndDropsNeedAFilter();
};

// Each row gives a joined string and the title and key expected from it. Text after a second
// separator is dropped: "a", sep, "b", sep, "c" yields title "a" and key "b". With no separator
// the whole string is the title and the key is empty.
void TestKeyedEntry::joinAndSplit_data()
{
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    const QChar s = KeySeparator;
    QTest::newRow("title and key") << QString("Umowa najmu" + QString(s) + "AB12DS") << "Umowa najmu" << "AB12DS";
    QTest::newRow("no separator: all title") << "Bez klucza" << "Bez klucza" << "";
    QTest::newRow("a second separator ends the key") << QString("a" + QString(s) + "b" + QString(s) + "c") << "a" << "b";
    QTest::newRow("empty title") << QString(QString(s) + "K1") << "" << "K1";
}

// Splits each joined string into an entry, then checks the reverse join where the data allows a
// round trip.
void TestKeyedEntry::joinAndSplit()
{
    QFETCH(QString, joined);
    QFETCH(QString, title);
    QFETCH(QString, key);
    const KeyedEntry e = KeyedEntry::fromJoined(joined);
    QCOMPARE(e, entry(title, key));
    // Only rows with exactly one separator are rebuilt and compared. The three-part row loses "c"
    // and cannot come back unchanged, and the row without a separator is left out too.
    if (joined.count(KeySeparator) == 1)
        QCOMPARE(e.joined(), joined);
}

void TestKeyedEntry::order_data()
{
    // Keys are "0", "1", … in input order, so titles that compare equal would be ordered by key.
    // None of these rows has such a tie.
    QTest::addColumn<QStringList>("titles"); // each keyed by its position
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case-insensitive") << QStringList{"beta", "Alfa"} << QStringList{"Alfa", "beta"};
    // Polish letters sort right after their base letter whatever the process locale is, so "Łąka"
    // falls between "Lato" and "Zysk".
    QTest::newRow("ł after l") << QStringList{"Zysk", "Łąka", "Lato"} << QStringList{"Lato", "Łąka", "Zysk"};
    // "Ćma" comes after every title starting with c or C ("cytryna"), not among them, and before
    // "Dom".
    QTest::newRow("ć after every c") << QStringList{"Ćma", "cytryna", "Dom", "Bzik"}
                                     << QStringList{"Bzik", "cytryna", "Ćma", "Dom"};
    QTest::newRow("ś and ż") << QStringList{"żaba", "zebra", "Świt", "sowa", "Tor"}
                             << QStringList{"sowa", "Świt", "Tor", "zebra", "żaba"};
    QTest::newRow("a prefix first") << QStringList{"Umowa najmu", "Umowa"} << QStringList{"Umowa", "Umowa najmu"};
    // Digit runs compare by value, so "§2" precedes "§10", where a character-by-character order
    // would put "§10" first.
    QTest::newRow("numbers by value") << QStringList{"§10", "§2", "§1"} << QStringList{"§1", "§2", "§10"};
    // "Ąnielka 1" goes last because ą follows every a, even though its number is the smallest.
    // "aneks 20" follows "Aneks 12" because case is ignored and then 20 > 12.
    QTest::newRow("numbers inside titles")
        << QStringList{"Aneks 12 do umowy", "Aneks 3 do umowy", "aneks 20", "Ąnielka 1"}
        << QStringList{"Aneks 3 do umowy", "Aneks 12 do umowy", "aneks 20", "Ąnielka 1"};
    // "09" counts as 9, so it sits between "Łódź 2" and "Łódź 10". "Lublin" goes first because L
    // precedes Ł.
    QTest::newRow("leading zeros and Polish letters")
        << QStringList{"Łódź 10", "Lublin 9", "Łódź 09", "Łódź 2"}
        << QStringList{"Lublin 9", "Łódź 2", "Łódź 09", "Łódź 10"};
}

// Sorts in place with SortKeyedEntries and compares only the titles, since the keys just record
// the input position.
void TestKeyedEntry::order()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, expected);
    KeyedEntries entries;
    for (int i = 0; i < titles.size(); ++i)
        entries << entry(titles.at(i), QString::number(i));
    SortKeyedEntries(entries);
    QStringList sorted;
    for (const KeyedEntry &e : entries)
        sorted << e.title;
    QCOMPARE(sorted, expected);
}

// SortedInsertRow returns the row where a new entry would keep the list in sort order. "B" lands
// between "a" and "Czynsz" at 1. "ź" goes past "d" to the end, 4. An empty list gives 0.
void TestKeyedEntry::sortedInsertRow()
{
    const KeyedEntries list{entry("a", "1"), entry("Czynsz", "W2"), entry("Czynsz", "W4"), entry("d", "1")};
    QCOMPARE(SortedInsertRow(list, entry("B", "1")), 1);
    // "czynsz" ties with both "Czynsz" rows once case is ignored, so key W3 decides: after W2 and
    // before W4.
    QCOMPARE(SortedInsertRow(list, entry("czynsz", "W3")), 2); // equal titles by key
    QCOMPARE(SortedInsertRow(list, entry("ź", "1")), 4);
    QCOMPARE(SortedInsertRow({}, entry("d", "1")), 0);
}

// A sorted combo box fed entry by entry must hold exactly the order SortKeyedEntries gives:
// cytryna, Ćma, Umowa S4, umowa S5, Umowa najmu.
void TestKeyedEntry::selectorsSortLikeTheList()
{
    KeyedEntries entries{entry("Umowa najmu", "S3"), entry("Ćma", "S1"), entry("umowa", "S5"),
                         entry("cytryna", "S2"), entry("Umowa", "S4")};
    TNVXComboBox box;
    box.setSorted(true);
    box.Clear();
    for (const KeyedEntry &e : entries)
        box.AddEntry(e);
    SortKeyedEntries(entries);
    QCOMPARE(box.Items(), entries);
    QCOMPARE(box.Items().first(), entry("cytryna", "S2"));
    // A prefix sorts first, so both bare "Umowa" titles precede "Umowa najmu". Between the two
    // equal titles the key decides, S4 before S5.
    QCOMPARE(box.Items().at(2), entry("Umowa", "S4")); // "Umowa" and "umowa" by key, before "Umowa najmu"
}

void TestKeyedEntry::listItemsShowTheTitleAlone()
{
    KeyedListBox list;
    list.setEntries({entry("Zapłata czynszu", "W1DW"), entry("Kaucja", "W2DW")}, 0);
    // The visible text is the title alone, and the key travels in the item's KeyRole data.
    QCOMPARE(list.item(0)->text(), QStringLiteral("Zapłata czynszu"));
    QCOMPARE(list.item(0)->data(KeyedEntry::KeyRole).toString(), QStringLiteral("W1DW"));
    QVERIFY(qobject_cast<LBDrawItem *>(list.itemDelegate()));
    // Every row is a fixed 13 pixels high.
    QCOMPARE(list.sizeHintForRow(0), 13);

    // No accessible name may carry the separator or the key; "DW" ends both keys, so any key text
    // would show up. At least one child must read the first title.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(view);
    bool titleRead = false;
    for (int i = 0; i < view->childCount(); ++i) {
        const QString name = view->child(i)->text(QAccessible::Name);
        QVERIFY2(!name.contains(KeySeparator) && !name.contains(QStringLiteral("DW")), qPrintable(name));
        titleRead = titleRead || name == QStringLiteral("Zapłata czynszu");
    }
    QVERIFY(titleRead);

    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The clipboard is emptied first so that stale text cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Zapłata czynszu"));

    // A title the row cuts off shows whole in the hint, a short one none.
    auto *drawer = qobject_cast<LBDrawItem *>(list.itemDelegate());
    QStyleOptionViewItem option;
    option.initFrom(&list);
    // 40 pixels is too narrow for "Zapłata czynszu", so rowHint returns the full title. At 400
    // pixels the title fits and the hint is empty.
    option.rect = QRect(0, 0, 40, 13);
    QCOMPARE(drawer->rowHint(option, list.model()->index(0, 0)), QStringLiteral("Zapłata czynszu"));
    option.rect.setWidth(400);
    QCOMPARE(drawer->rowHint(option, list.model()->index(0, 0)), QString());
}

// Key K1 appears twice, at rows 0 and 2, so the commands that act on a key hit every match.
void TestKeyedEntry::listCommandsByKey()
{
    KeyedListBox list;
    QSignalSpy selection(&list, &QListWidget::itemSelectionChanged);
    list.setEntries({entry("a", "K1"), entry("b", "K2"), entry("a", "K1"), entry("c", "K3")});
    // Filling the list leaves nothing selected: row -1 and a default-constructed entry.
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.selectedEntry(), KeyedEntry());

    QCOMPARE(list.renameKey("K1", "A"), 2); // every occurrence
    QCOMPARE(list.entries(), (KeyedEntries{entry("A", "K1"), entry("b", "K2"), entry("A", "K1"), entry("c", "K3")}));
    QCOMPARE(list.keys(), (QStringList{"K1", "K2", "K1", "K3"}));

    QCOMPARE(list.selectKey("K3"), 3);
    QCOMPARE(list.selectedEntry(), entry("c", "K3"));
    QCOMPARE(list.selectedKey(), QStringLiteral("K3"));
    QCOMPARE(list.selectedTitle(), QStringLiteral("c"));
    // An unknown key returns -1 and also clears the earlier selection of K3, as the next check
    // shows.
    QCOMPARE(list.selectKey("K9"), -1);
    QCOMPARE(list.selectedRow(), -1);

    list.insertEntry(1, entry("x", "K4"));
    list.appendEntry(entry("y", "K5"));
    // After the insert and the append the rows are a, x, b, A, c, y. Removing K1 takes out "a" and
    // "A" and returns 2, leaving K4, K2, K3, K5.
    QCOMPARE(list.removeKey("K1"), 2);
    QCOMPARE(list.keys(), (QStringList{"K4", "K2", "K3", "K5"}));
    QCOMPARE(list.rowOfKey("K3"), 2);
    // A row past the end gives a default entry rather than failing.
    QCOMPARE(list.entryAt(9), KeyedEntry());
    // The commands' own changes are not the user's selection.
    QCOMPARE(selection.count(), 0);
}

void TestKeyedEntry::dragsCopyAndDropsNeedAFilter()
{
    KeyedListBox list;
    list.setEntries({entry("a", "K1")});
    // Whatever the target, a drag out of the list cannot take the entry away.
    QCOMPARE(list.model()->supportedDragActions(), Qt::DropActions(Qt::CopyAction));
    // Until a drop filter is set the list only starts drags and takes no drops, not even from
    // itself.
    QCOMPARE(list.dragDropMode(), QAbstractItemView::DragOnly);
    QVERIFY(!list.acceptsDropFrom(&list));

    QObject other;
    // The filter decides drops by the drag's source object; here only `other` passes.
    list.setDropFilter([&other](const QObject *source) { return source == &other; });
    QVERIFY(list.acceptDrops());
    QVERIFY(list.acceptsDropFrom(&other));
    QVERIFY(!list.acceptsDropFrom(&list));
    // A drag from another program has no source object, so the filter receives null and refuses
    // it.
    QVERIFY(!list.acceptsDropFrom(nullptr)); // another program

    // A drag from outside (no source widget) is turned away at the door.
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QMimeData data;
    data.setText(QStringLiteral("obcy tekst"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Item views handle drag events on their viewport, so the event goes there. With no QDrag
    // running in this process its source is null.
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QVERIFY(!enter.isAccepted());
}

int main(int argc, char **argv)
{
    // The order must not depend on the desk's language.
    qputenv("LC_ALL", "C");
    // Set before QApplication is built, so the system locale Qt picks up at startup is not Polish.
    qputenv("LANG", "C");
    QApplication app(argc, argv);
    // The default QLocale is English as well, so the Polish order checked above cannot come from
    // the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestKeyedEntry test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyedentry.moc"
