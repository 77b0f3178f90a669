// What the snippet library reads in each browsing mode, and the list's order.

#include "snippets/SnippetOrder.h"
#include "snippets/SnippetQueries.h"
#include "store/TextUtils.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"

#include <QtTest>

namespace {
QString entry(const QString &title, const QString &key) { return title + KeySeparator + key; }
QStringList sorted(QStringList list) { list.sort(); return list; }
} // namespace

class TestSnippetQueries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectorEntriesPerMode();
    void snippetsPerMode_data();
    void snippetsPerMode();
    void snippetText();
    void order_data();
    void order();
    void sortedInsertRow();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
};

void TestSnippetQueries::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    LibraryRows::insertSchema(QStringLiteral("S1DS"), QStringLiteral("Umowa najmu"), QByteArray());
    LibraryRows::insertSchema(QStringLiteral("S2DS"), QStringLiteral("Umowa sprzedaży"), QByteArray());
    // A group key stored padded with blanks on both sides.
    LibraryRows::insertSnippetGroup(QStringLiteral("  G1 "), QStringLiteral("Najem"));
    LibraryRows::insertSnippetGroup(QStringLiteral("G2"), QStringLiteral("Pusta"));
    const QByteArray rtf = LibraryRows::rtfOf({QStringLiteral("\\'a7 Przedmiot")});
    LibraryRows::insertSnippet("W1DW", QStringLiteral("Przedmiot umowy"), "S1DS", "G1", rtf);
    LibraryRows::insertSnippet("W2DW", QStringLiteral("Czynsz"), "S1DS", " ", rtf);
    LibraryRows::insertSnippet("W4DW", QStringLiteral("Czynsz"), "S1DS", "", rtf);
    LibraryRows::insertSnippet("W3DW", QStringLiteral("Cena"), "S2DS", "G1", QByteArray());
}

void TestSnippetQueries::cleanup()
{
    m_db.reset();
    m_reporter.reset();
}

void TestSnippetQueries::selectorEntriesPerMode()
{
    QCOMPARE(sorted(SelectorEntries(BrowseMode::BySchema)),
             sorted({entry(QStringLiteral("Umowa najmu"), "S1DS"), entry(QStringLiteral("Umowa sprzedaży"), "S2DS")}));
    QCOMPARE(sorted(SelectorEntries(BrowseMode::ByGroup)),
             sorted({entry(QStringLiteral("Najem"), "G1"), entry(QStringLiteral("Pusta"), "G2")}));
    QVERIFY(!IsTransactionActive());
}

void TestSnippetQueries::snippetsPerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("made under a schema") << int(BrowseMode::BySchema) << "S1DS"
                                         << QStringList{"Czynsz", "Czynsz", "Przedmiot umowy"};
    QTest::newRow("other schema") << int(BrowseMode::BySchema) << "S2DS" << QStringList{"Cena"};
    QTest::newRow("attached to a group") << int(BrowseMode::ByGroup) << "G1" << QStringList{"Cena", "Przedmiot umowy"};
    QTest::newRow("group with none") << int(BrowseMode::ByGroup) << "G2" << QStringList{};
}

void TestSnippetQueries::snippetsPerMode()
{
    QFETCH(int, mode);
    QFETCH(QString, key);
    QStringList entries = SnippetEntries(BrowseMode(mode), key);
    SortSnippetEntries(entries);
    QStringList titles;
    for (const QString &e : entries)
        titles << GetToken(1, e, KeySeparator);
    QTEST(titles, "titles");
    QVERIFY(!IsTransactionActive());
}

void TestSnippetQueries::snippetText()
{
    QVERIFY(SnippetText("W1DW").startsWith("{\\rtf1"));
    QVERIFY(SnippetText("W3DW").isEmpty()); // stored as NULL
    QVERIFY(SnippetText("NONEDW").isEmpty());
    QVERIFY(!IsTransactionActive());
}

void TestSnippetQueries::order_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");
    const QChar s = KeySeparator;
    QTest::newRow("case-insensitive") << QStringList{QString("beta") + s + "1", QString("Alfa") + s + "2"}
                                      << QStringList{QString("Alfa") + s + "2", QString("beta") + s + "1"};
    QTest::newRow("Polish letters") << QStringList{QString("Zysk") + s + "1", QStringLiteral("Łąka") + s + "2",
                                                   QString("Lato") + s + "3"}
                                    << QStringList{QString("Lato") + s + "3", QStringLiteral("Łąka") + s + "2",
                                                   QString("Zysk") + s + "1"};
    QTest::newRow("equal titles by key") << QStringList{QString("Czynsz") + s + "W4", QString("Czynsz") + s + "W2"}
                                         << QStringList{QString("Czynsz") + s + "W2", QString("Czynsz") + s + "W4"};
    QTest::newRow("a prefix first") << QStringList{QString("Umowa najmu") + s + "1", QString("Umowa") + s + "2"}
                                    << QStringList{QString("Umowa") + s + "2", QString("Umowa najmu") + s + "1"};
}

void TestSnippetQueries::order()
{
    QFETCH(QStringList, entries);
    SortSnippetEntries(entries);
    QTEST(entries, "expected");
}

void TestSnippetQueries::sortedInsertRow()
{
    const QChar s = KeySeparator;
    const QStringList list{QString("a") + s + "1", QString("c") + s + "1"};
    QCOMPARE(SortedInsertRow(list, QString("B") + s + "1"), 1);
    QCOMPARE(SortedInsertRow(list, QString("d") + s + "1"), 2);
    QCOMPARE(SortedInsertRow({}, QString("d") + s + "1"), 0);
}

QTEST_MAIN(TestSnippetQueries)
#include "tst_snippetqueries.moc"
