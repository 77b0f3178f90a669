// What the snippet library reads in each browsing mode.

#include "snippets/SnippetQueries.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"

#include <QtTest>

namespace {
KeyedEntry entry(const QString &title, const QString &key) { return {title, key}; }
// Takes the list by value and sorts the copy, so comparisons do not depend on the order the
// database returns rows in.
KeyedEntries sorted(KeyedEntries list)
{
    SortKeyedEntries(list);
    return list;
}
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

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
};

// Two schemas and two groups, with G2 left without snippets; W2DW and W4DW, with a blank and an
// empty group key, belong to no group, and W3DW sits under the other schema but in G1 and has no
// content.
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
    // The group mode returns G1 trimmed of the blanks it is stored with.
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
    // Both rows titled "Czynsz", W2DW and W4DW, are listed: titles are not made unique.
    QTest::newRow("made under a schema") << int(BrowseMode::BySchema) << "S1DS"
                                         << QStringList{"Czynsz", "Czynsz", "Przedmiot umowy"};
    QTest::newRow("other schema") << int(BrowseMode::BySchema) << "S2DS" << QStringList{"Cena"};
    // A group gathers snippets across schemas: "Cena" comes from S2DS and "Przedmiot umowy" from
    // S1DS.
    QTest::newRow("attached to a group") << int(BrowseMode::ByGroup) << "G1" << QStringList{"Cena", "Przedmiot umowy"};
    // A group with no snippets gives an empty list, not an error.
    QTest::newRow("group with none") << int(BrowseMode::ByGroup) << "G2" << QStringList{};
}

void TestSnippetQueries::snippetsPerMode()
{
    QFETCH(int, mode);
    QFETCH(QString, key);
    QStringList titles;
    // BrowseMode is carried as an int in the data table and cast back here.
    for (const KeyedEntry &e : sorted(SnippetEntries(BrowseMode(mode), key)))
        titles << e.title;
    QTEST(titles, "titles");
    QVERIFY(!IsTransactionActive());
}

void TestSnippetQueries::snippetText()
{
    // The text comes back unpacked, as the RTF it was stored from.
    QVERIFY(ReadSnippetText("W1DW").startsWith("{\\rtf1"));
    QVERIFY(ReadSnippetText("W3DW").isEmpty()); // stored as NULL
    // An unknown key gives an empty text rather than an error.
    QVERIFY(ReadSnippetText("NONEDW").isEmpty());
    QVERIFY(!IsTransactionActive());
}

QTEST_MAIN(TestSnippetQueries)
#include "tst_snippetqueries.moc"
