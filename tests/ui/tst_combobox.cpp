// The keyed, filtering combo box.
#include "store/TextUtils.h"
#include "tests/common/KeyedEntryText.h"
#include "ui/LBDrawItem.h"
#include "ui/TNVXComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

KeyedEntry entry(const QString &title, const QString &key) { return {title, key}; }

// RememberItems comes after the last AddEntry, so FullList holds every entry passed; the tests
// compare it with the list given here.
void fill(TNVXComboBox &box, const KeyedEntries &entries)
{
    box.Clear();
    for (const KeyedEntry &e : entries)
        box.AddEntry(e);
    box.RememberItems();
}

// Keys as a user types them: \b Backspace, \x1b Esc, anything else a character.
void typeKeys(QWidget *target, const QString &keys)
{
    for (QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(target, Qt::Key_Backspace);
        else if (c == QChar(0x1b))
            QTest::keyClick(target, Qt::Key_Escape);
        else {
            // Key_unknown with the character as text means the box reacts to the typed text alone,
            // as for any letter; each character is sent as a press and a release.
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Joins the visible items' titles with "|"; an empty list gives an empty string.
QString titles(const TNVXComboBox &box)
{
    QStringList out;
    for (const KeyedEntry &e : box.Items())
        out << e.title;
    return out.join(QLatin1Char('|'));
}

// The keys differ in their last digit, so typing "3" matches only the hidden key "13" of Aneks.
const KeyedEntries kContracts{entry("Umowa najmu", "12"), entry("Aneks", "13")};

} // namespace

class TestComboBox : public QObject {
    Q_OBJECT
private slots:
    // Polish as the default locale governs upper-casing of the find text and the order of sorted
    // lists below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

    void typingFilters_data();
    void typingFilters();
    void selectKeyAndIndexOfKey();
    void entriesKeepTheirKeysHidden();
    void refillClearsTheFindText();
    void deletingAndRenamingByKey();
    void sortedListsCompareInPolish();
    void findBoxIsPaintedWhileTyping();
    void hintShowsLongTitles();
    void widensWhileOpen();
};

void TestComboBox::typingFilters_data()
{
    QTest::addColumn<KeyedEntries>("entries");
    QTest::addColumn<bool>("alwaysAdd");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("findText");

    // A character is appended only while the list before it still matches something: in "xy", x
    // matches nothing so y is dropped and the find text stays "X", but in "żą", Ż matches
    // Zażalenie, so Ą is appended and then nothing matches; alwaysAdd appends regardless.
    // Backspace that empties the find text shows all with the first selected, Esc shows all with
    // none, and "a n" matches "Umowa najmu" through its "a n".
    QTest::newRow("u then m") << kContracts << false << "um" << "Umowa najmu" << 0 << "UM";
    QTest::newRow("one backspace filters the full list again") << kContracts << false << "um\b" << "Umowa najmu" << 0 << "U";
    QTest::newRow("two backspaces show all, first selected") << kContracts << false << "um\b\b" << "Umowa najmu|Aneks" << 0 << "";
    QTest::newRow("esc shows all, none selected") << kContracts << false << "um\x1b" << "Umowa najmu|Aneks" << -1 << "";
    QTest::newRow("backspace with nothing typed") << kContracts << false << "\b" << "Umowa najmu|Aneks" << -1 << "";
    QTest::newRow("digit matches the hidden key") << kContracts << false << "3" << "Aneks" << 0 << "3";
    QTest::newRow("space is a character") << kContracts << false << "a n" << "Umowa najmu" << 0 << "A N";
    QTest::newRow("no match keeps the find text") << kContracts << false << "xy" << "" << -1 << "X";
    QTest::newRow("no match, always add") << kContracts << true << "xy" << "" << -1 << "XY";
    QTest::newRow("backspace after no match") << kContracts << false << "xy\b" << "Umowa najmu|Aneks" << 0 << "";
    QTest::newRow("polish letters in lower case")
        << KeyedEntries{entry("ŻÓŁTA ŁĄKA", "1"), entry("Zażalenie", "2"), entry("Ósemka", "3")} << false << "ół"
        << "ŻÓŁTA ŁĄKA" << 0 << "ÓŁ";
    QTest::newRow("polish ż and ą") << KeyedEntries{entry("Zażalenie", "2"), entry("Łąka", "4")} << false << "żą"
                                    << "" << -1 << "ŻĄ";
    QTest::newRow("polish ą") << KeyedEntries{entry("Zażalenie", "2"), entry("Łąka", "4")} << false << "ą"
                              << "Łąka" << 0 << "Ą";
}

// Whatever is typed, the full list must equal the entries given, so filtering only hides rows.
void TestComboBox::typingFilters()
{
    QFETCH(KeyedEntries, entries);
    QFETCH(bool, alwaysAdd);
    QFETCH(QString, keys);
    QFETCH(QString, visible);
    QFETCH(int, current);
    QFETCH(QString, findText);
    TNVXComboBox box;
    box.alwaysAddToFindText = alwaysAdd;
    fill(box, entries);
    QCOMPARE(box.currentIndex(), -1); // filling selects nothing
    typeKeys(&box, keys);
    QCOMPARE(titles(box), visible);
    QCOMPARE(box.currentIndex(), current);
    QCOMPARE(box.FindText(), findText);
    QCOMPARE(box.FullList(), entries); // filtering never loses entries
}

void TestComboBox::selectKeyAndIndexOfKey()
{
    TNVXComboBox box;
    fill(box, {entry("Umowa najmu", "AB12DS"), entry("Aneks", "CD34DS")});
    QCOMPARE(box.SelectedKey(), QString());
    QCOMPARE(box.SelectedText(), QString());
    QCOMPARE(box.IndexOfKey("CD34DS"), 1);
    // Keys match exactly, with no case folding and no prefix match, so "cd34ds" and "CD34" both
    // give -1.
    QCOMPARE(box.IndexOfKey("cd34ds"), -1); // keys compare exactly
    QCOMPARE(box.IndexOfKey(""), -1);
    QCOMPARE(box.IndexOfKey("CD34"), -1);

    typeKeys(&box, "u");
    QCOMPARE(titles(box), QStringLiteral("Umowa najmu"));
    // SelectKey drops the typed filter, shows the whole list again and returns the index in it.
    QCOMPARE(box.SelectKey("CD34DS"), 1); // the filter gives way
    QCOMPARE(titles(box), QStringLiteral("Umowa najmu|Aneks"));
    QCOMPARE(box.SelectedText(), QStringLiteral("Aneks"));
    QCOMPARE(box.SelectedKey(), QStringLiteral("CD34DS"));

    // An unknown key returns -1 and leaves nothing selected, rather than keeping the earlier
    // choice.
    QCOMPARE(box.SelectKey("FFFFDS"), -1);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.SelectedKey(), QString());
}

void TestComboBox::entriesKeepTheirKeysHidden()
{
    TNVXComboBox box;
    fill(box, {entry("Umowa najmu", "12"), entry("Bez klucza", "")});
    auto *drawer = qobject_cast<LBDrawItem *>(box.itemDelegate());
    QVERIFY(drawer);
    // The drawing delegate is expected to be an LBDrawItem with 16-pixel rows and a 2-pixel text
    // indent.
    QCOMPARE(drawer->rowStyle().height, 16);
    QCOMPARE(drawer->rowStyle().textIndent, 2);
    for (int i = 0; i < box.count(); ++i) {
        // The item's text, which the view draws and reads out, is the title alone.
        QVERIFY(!box.itemText(i).contains(KeySeparator));
    }
    QCOMPARE(box.ItemEntry(0), entry("Umowa najmu", "12"));
    box.setCurrentIndex(0);
    QCOMPARE(box.currentText(), QStringLiteral("Umowa najmu")); // the face
    // An index past the end gives a default KeyedEntry rather than failing.
    QCOMPARE(box.ItemEntry(5), KeyedEntry());
}

void TestComboBox::refillClearsTheFindText()
{
    TNVXComboBox box;
    fill(box, kContracts);
    typeKeys(&box, "an");
    QCOMPARE(titles(box), QStringLiteral("Aneks"));
    // A refill shows every new entry, whatever was typed before it.
    fill(box, {entry("Aneks", "13"), entry("Umowa", "14"), entry("Pełnomocnictwo", "15")});
    QCOMPARE(box.FindText(), QString());
    QCOMPARE(titles(box), QStringLiteral("Aneks|Umowa|Pełnomocnictwo"));
    QCOMPARE(box.FullList().size(), 3);
    typeKeys(&box, "u"); // typing starts afresh
    QCOMPARE(titles(box), QStringLiteral("Umowa"));
}

void TestComboBox::deletingAndRenamingByKey()
{
    TNVXComboBox box;
    fill(box, {entry("A", "1"), entry("B", "2"), entry("A", "1")});
    box.setCurrentIndex(2);
    box.DeleteSelected();
    // Row 2, the second equal entry, is selected, yet the full list loses the first equal one,
    // giving B then A, while the visible rows keep A then B.
    QCOMPARE(box.FullList(), (KeyedEntries{entry("B", "2"), entry("A", "1")})); // the first equal entry
    QCOMPARE(titles(box), QStringLiteral("A|B"));
    QCOMPARE(box.currentIndex(), -1); // the selection leaves with the entry
    box.DeleteSelected();
    // With nothing selected, DeleteSelected removes nothing.
    QCOMPARE(box.count(), 2);

    // Renaming keeps the place and the selection, and reaches the full list.
    fill(box, {entry("Aneks", "1"), entry("Umowa", "2"), entry("Zlecenie", "3")});
    box.setCurrentIndex(1);
    // RenameKey returns 1 when the renamed entry was visible; with only Zlecenie shown after
    // typing "zl", the hidden key "1" gives 0 yet is renamed in the full list.
    QCOMPARE(box.RenameKey("2", "Porozumienie"), 1);
    QCOMPARE(titles(box), QStringLiteral("Aneks|Porozumienie|Zlecenie"));
    QCOMPARE(box.SelectedEntry(), entry("Porozumienie", "2"));
    QCOMPARE(box.currentText(), QStringLiteral("Porozumienie"));
    box.RestoreItems();
    QCOMPARE(box.SelectKey("2"), 1);
    QCOMPARE(box.SelectedText(), QStringLiteral("Porozumienie"));
    // A hidden entry is renamed in the full list too.
    typeKeys(&box, "zl");
    QCOMPARE(box.RenameKey("1", "Aneks nr 1"), 0);
    QVERIFY(box.FullList().contains(entry("Aneks nr 1", "1")));

    // Removing key 3 takes away Zlecenie, the only visible row, and an unknown key returns 0.
    QCOMPARE(box.RemoveKey("3"), 1);
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.FullList(), (KeyedEntries{entry("Aneks nr 1", "1"), entry("Porozumienie", "2")}));
    QCOMPARE(box.RemoveKey("9"), 0);
}

void TestComboBox::sortedListsCompareInPolish()
{
    TNVXComboBox box;
    box.setSorted(true);
    fill(box, {entry("zebra", "1"), entry("Ćma", "2"), entry("cytryna", "3"), entry("Dom", "4"), entry("aneks", "5"),
               entry("Bzik", "6")});
    // Case is ignored in sorting and Ć falls between c and D, as Polish orders them.
    QCOMPARE(titles(box), QStringLiteral("aneks|Bzik|cytryna|Ćma|Dom|zebra"));
    typeKeys(&box, "m");
    // "m" matches anywhere in the title, so Ćma and Dom stay; Esc brings back the sorted full
    // list.
    QCOMPARE(titles(box), QStringLiteral("Ćma|Dom"));
    typeKeys(&box, "\x1b");
    QCOMPARE(titles(box), QStringLiteral("aneks|Bzik|cytryna|Ćma|Dom|zebra"));
}

void TestComboBox::findBoxIsPaintedWhileTyping()
{
    QWidget window;
    TNVXComboBox box(&window);
    box.setGeometry(10, 10, 171, 22);
    fill(box, kContracts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The find box is taken as shown when the pixel at (4, 4) of the rendered box is pure yellow.
    auto findBoxShown = [&box] { return box.grab().toImage().pixelColor(4, 4) == QColor(255, 255, 0); };
    QVERIFY(!findBoxShown());
    typeKeys(&box, "xy"); // nothing matches: the box is painted all the same
    QVERIFY(findBoxShown());
    // The drop-down button stays free.
    QVERIFY(box.grab().toImage().pixelColor(box.width() - box.height() / 2, box.height() / 2) != QColor(255, 255, 0));
    typeKeys(&box, "\x1b");
    QVERIFY(!findBoxShown());
}

void TestComboBox::hintShowsLongTitles()
{
    QWidget window;
    TNVXComboBox box(&window);
    box.setGeometry(0, 0, 80, 22);
    box.userHint = QStringLiteral("Wybierz schemat");
    fill(box, {entry("Umowa najmu lokalu mieszkalnego", "1"), entry("Aneks", "2")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box.setCurrentIndex(0);
    QTest::mouseMove(&box, QPoint(5, 5));
    // Title and hint are joined by a line break when the title is long for the 80-pixel width;
    // with the short "Aneks" only the hint shows.
    QCOMPARE(box.toolTip(), QStringLiteral("Umowa najmu lokalu mieszkalnego\nWybierz schemat"));
    box.setCurrentIndex(1);
    QTest::mouseMove(&box, QPoint(6, 6));
    QCOMPARE(box.toolTip(), QStringLiteral("Wybierz schemat"));
    // A selector whose hint is its selected title shows a long one once.
    box.setCurrentIndex(0);
    box.userHint = box.SelectedText();
    QTest::mouseMove(&box, QPoint(5, 5));
    // When the hint equals the selected title, the title appears once, not twice.
    QCOMPARE(box.toolTip(), QStringLiteral("Umowa najmu lokalu mieszkalnego"));
}

void TestComboBox::widensWhileOpen()
{
    QWidget window;
    window.resize(700, 100);
    TNVXComboBox box(&window);
    box.setGeometry(500, 10, 171, 22);
    box.doubleWidthSelect = true;
    fill(box, kContracts);
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    box.showPopup();
    // Double width is 2 × 171 = 342, and at x 500 the box is moved left as needed to stay on
    // screen.
    QCOMPARE(box.width(), 342);
    QVERIFY(box.mapToGlobal(QPoint(0, 0)).x() + box.width() <= screenWidth); // moved left to stay on screen
    box.hidePopup();
    // Closing the popup restores the box's own geometry exactly.
    QCOMPARE(box.geometry(), QRect(500, 10, 171, 22));

    box.doubleWidthSelect = false;
    box.fullScreenSelect = true;
    box.showPopup();
    QCOMPARE(box.width(), screenWidth - 4);
    // A full-screen selection leaves 2 pixels on each side, hence a width of screenWidth - 4
    // starting at x 2.
    QCOMPARE(box.mapToGlobal(QPoint(0, 0)).x(), 2);
    box.hidePopup();
    QCOMPARE(box.geometry(), QRect(500, 10, 171, 22));
}

QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"
