// The schema list's key, drop and "insert all" rules over plain lists.

#include "schemas/SchemaListRules.h"
#include "tests/common/KeyedEntryText.h"

#include <QtTest>

using namespace SchemaListRules;

// Each test builds a ListState from a letter list and a selected row, calls one SchemaListRules
// function, then checks the resulting list, the new selection and the returned flags. A selected
// row of -1 means nothing is selected, and in every such row tested the list and selection stay as
// they were. The compose result can be true even when the order does not change, as when an entry
// is moved onto itself. ListKey is declared as a metatype so it can serve as a data column.
Q_DECLARE_METATYPE(SchemaListRules::ListKey)

namespace {
// The starting list for every keys and moveSelected case, and the list dropSnippet starts from;
// rows that expect no change compare against it directly.
const KeyedEntries abcd = LetterEntries("abcd");
} // namespace

class TestSchemaListRules : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void moveSelected_data();
    void moveSelected();
    void dropSnippet_data();
    void dropSnippet();
    void dropTarget();
    void appendAll();
};

// Ctrl with Up or Down swaps the selected entry with its neighbour and moves the selection along:
// selected 2 in abcd gives acbd with selected 1. At either end, with nothing selected, or without
// Ctrl, nothing moves, the key is not consumed and only showRangeFirst is set. Delete, with or
// without Ctrl, removes the selected entry and leaves nothing selected.
void TestSchemaListRules::keys_data()
{
    QTest::addColumn<ListKey>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("selected");
    QTest::addColumn<KeyedEntries>("entries");       // after
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<bool>("compose");
    QTest::addColumn<bool>("showRangeFirst");

    QTest::newRow("ctrl up moves up") << ListKey::Up << true << 2 << LetterEntries("acbd") << 1
                                      << true << true << false;
    QTest::newRow("ctrl down moves down") << ListKey::Down << true << 1 << LetterEntries("acbd") << 2
                                          << true << true << false;
    QTest::newRow("ctrl up on first only shows") << ListKey::Up << true << 0 << abcd << 0 << false << false << true;
    QTest::newRow("ctrl down on last only shows") << ListKey::Down << true << 3 << abcd << 3 << false << false
                                                  << true;
    QTest::newRow("ctrl up without selection") << ListKey::Up << true << -1 << abcd << -1 << false << false << true;
    QTest::newRow("delete removes") << ListKey::Delete << false << 1 << LetterEntries("acd") << -1 << true
                                    << true << false;
    QTest::newRow("ctrl delete removes") << ListKey::Delete << true << 3 << LetterEntries("abc") << -1
                                         << true << true << false;
    QTest::newRow("delete without selection") << ListKey::Delete << false << -1 << abcd << -1 << false << false
                                              << false;
    QTest::newRow("plain up shows then moves") << ListKey::Up << false << 2 << abcd << 2 << false << false << true;
    QTest::newRow("plain down shows then moves") << ListKey::Down << false << 0 << abcd << 0 << false << false
                                                 << true;
    QTest::newRow("other key") << ListKey::Other << true << 1 << abcd << 1 << false << false << false;
}

void TestSchemaListRules::keys()
{
    QFETCH(ListKey, key);
    QFETCH(bool, ctrl);
    QFETCH(int, selected);
    ListState state{abcd, selected};
    const KeyOutcome out = applyKey(state, key, ctrl);
    QTEST(state.entries, "entries");
    QTEST(state.selected, "selectedAfter");
    QTEST(out.consumed, "consumed");
    QTEST(out.compose, "compose");
    QTEST(out.showRangeFirst, "showRangeFirst");
}

// The target is a gap in the list as it stands before the move: 0 is above the first entry and 4
// is below the last. Moving down removes the entry first, so it lands one above the gap: moving a
// from 0 to 3 leaves bcd, then inserts a at 2, giving bcad with selected 2. For entry 1, targets 1
// and 2 both leave abcd unchanged but still report compose.
void TestSchemaListRules::moveSelected_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("target");
    QTest::addColumn<KeyedEntries>("entries");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<bool>("compose");

    QTest::newRow("up to the top") << 2 << 0 << LetterEntries("cabd") << 0 << true;
    QTest::newRow("up one") << 2 << 1 << LetterEntries("acbd") << 1 << true;
    QTest::newRow("onto itself") << 1 << 1 << abcd << 1 << true;
    QTest::newRow("just below itself") << 1 << 2 << abcd << 1 << true;
    QTest::newRow("down lands above the target") << 0 << 3 << LetterEntries("bcad") << 2 << true;
    QTest::newRow("below the last") << 0 << 4 << LetterEntries("bcda") << 3 << true;
    QTest::newRow("nothing selected") << -1 << 2 << abcd << -1 << false;
}

void TestSchemaListRules::moveSelected()
{
    QFETCH(int, selected);
    QFETCH(int, target);
    ListState state{abcd, selected};
    QTEST(SchemaListRules::moveSelected(state, target), "compose");
    QTEST(state.entries, "entries");
    QTEST(state.selected, "selectedAfter");
}

// The dropped entry goes in at the target and becomes the selection, even when its key is already
// listed. An empty KeyedEntry changes nothing and keeps the selection at 3, where dropSnippet
// starts it.
void TestSchemaListRules::dropSnippet_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("entry"); // one letter, or none
    QTest::addColumn<KeyedEntries>("entries");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<bool>("compose");

    QTest::newRow("at the top") << 0 << "x" << LetterEntries("xabcd") << 0 << true;
    QTest::newRow("in the middle") << 2 << "x" << LetterEntries("abxcd") << 2 << true;
    QTest::newRow("at the end") << 4 << "x" << LetterEntries("abcdx") << 4 << true;
    QTest::newRow("a snippet already listed") << 1 << "c" << LetterEntries("acbcd") << 1 << true;
    QTest::newRow("no snippet selected") << 1 << "" << abcd << 3 << false;
}

void TestSchemaListRules::dropSnippet()
{
    QFETCH(int, target);
    QFETCH(QString, entry);
    ListState state{abcd, 3};
    const KeyedEntry dropped = entry.isEmpty() ? KeyedEntry() : LetterEntries(qPrintable(entry)).first();
    QTEST(SchemaListRules::dropSnippet(state, target, dropped), "compose");
    QTEST(state.entries, "entries");
    QTEST(state.selected, "selectedAfter");
}

// A row of -1, meaning no row under the drop, maps to the entry count, which is the gap below the
// last entry; with an empty list that gap is 0.
void TestSchemaListRules::dropTarget()
{
    QCOMPARE(SchemaListRules::dropTarget(2, 4), 2);
    QCOMPARE(SchemaListRules::dropTarget(0, 4), 0);
    QCOMPARE(SchemaListRules::dropTarget(-1, 4), 4); // below the last entry
    QCOMPARE(SchemaListRules::dropTarget(-1, 0), 0);
}

// Entries not yet listed are appended after the existing ones in the order given, and the
// selection stays put: bx plus abc appends only a and c. Of the calls here, only the one with
// empty input returns false.
void TestSchemaListRules::appendAll()
{
    ListState state{LetterEntries("bx"), 0};
    QVERIFY(SchemaListRules::appendAll(state, LetterEntries("abc")));
    QCOMPARE(state.entries, LetterEntries("bxac"));
    QCOMPARE(state.selected, 0);

    // Everything already there: nothing added, but the document is rebuilt.
    QVERIFY(SchemaListRules::appendAll(state, LetterEntries("ac")));
    QCOMPARE(state.entries.size(), 4);
    // The same title under another key is another snippet.
    QVERIFY(SchemaListRules::appendAll(state, {KeyedEntry{"a", "A2"}}));
    QCOMPARE(state.entries.size(), 5);

    QVERIFY(!SchemaListRules::appendAll(state, {}));
}

QTEST_GUILESS_MAIN(TestSchemaListRules)
#include "tst_schemalistrules.moc"
