// What a query finds in a small library of Polish legal snippets: inflected
// forms, folded Polish letters, phrases, prefixes, exclusions, and titles
// weighing more than the text. One database and one index serve every row.

#include "lang/PolishDictionary.h"
#include "search/IndexFolder.h"
#include "search/SearchIndex.h"
#include "search/SearchWords.h"
#include "tests/common/TestDatabase.h"
#include "tests/search/LegalLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace search;

// Every slot shares the one database and index that initTestCase builds, and QtTest runs the slots
// in the order declared, so the W12DW snippet added in titleHitFirstOnEqualText is in the index
// for every slot after it.
class TestSearchQueries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void queries_data();
    void queries();
    void titleHitFirstOnEqualText();
    void resultsCarryWhatTheRowsShow();
    void prefixesStandForAThousandWordsAtMost_data();
    void prefixesStandForAThousandWordsAtMost();

private:
    QStringList keysFound(const QString &text);
    bool refreshed();

    std::unique_ptr<TestDatabase> m_db;
    // The temporary folder and the index folder inside it last for the whole run.
    QTemporaryDir m_cache;
    std::unique_ptr<SearchIndex> m_index;
};

void TestSearchQueries::initTestCase()
{
    // Every row depends on inflected forms, so without the dictionary the whole case is skipped.
    if (!PolishDictionary::instance().available())
        QSKIP("no Polish dictionary (package hunspell-pl)");
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    LegalLibrary::fill();
    // Words nobody would type in full: a thousand that begin with "qxa" and
    // one more beginning with "qxb" than that.
    QStringList codes;
    // The width is 4, padded with zeros, so n = 7 gives "qxa0007". This loop makes exactly
    // MaxWildcardTerms words.
    for (int n = 0; n < MaxWildcardTerms; ++n)
        codes << QStringLiteral("qxa%1").arg(n, 4, 10, QLatin1Char('0'));
    // The test is <= here, so there are MaxWildcardTerms + 1 words: one past the limit a prefix
    // may stand for.
    for (int n = 0; n <= MaxWildcardTerms; ++n)
        codes << QStringLiteral("qxb%1").arg(n, 4, 10, QLatin1Char('0'));
    // All the code words go into a single snippet, so each prefix row must find exactly K01DW.
    LibraryRows::insertSnippet("K01DW", QStringLiteral("Kody"), "S1DS", " ", LegalLibrary::rtfOf(codes.join(u' ')));
    m_index = std::make_unique<SearchIndex>();
    m_index->openFolder(IndexFolder(m_cache.filePath(QStringLiteral("index")), QStringLiteral("fixture")));
    // Opening the folder starts a pass. Queries before it ends would miss snippets, so the setup
    // waits for it.
    QVERIFY(refreshed());
    QCOMPARE(m_index->state().failure, QString());
}

void TestSearchQueries::cleanupTestCase()
{
    // The index goes first, while the database its passes read from still exists.
    m_index.reset();
    m_db.reset();
}

bool TestSearchQueries::refreshed()
{
    // Waits up to 120 s for the passes asked for. It is false if a pass is still running after
    // that.
    return QTest::qWaitFor([&] { return !m_index->state().building; }, 120000);
}

QStringList TestSearchQueries::keysFound(const QString &text)
{
    QStringList keys;
    // 50 is more than the library holds, so no snippet is cut off.
    for (const IndexedSnippet &snippet : m_index->search(text, 50).snippets)
        keys << snippet.key;
    return keys;
}

void TestSearchQueries::queries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("inflection: umowy najmu finds umową najmu") << "umowy najmu" << QStringList{"W04DW", "W08DW"};
    QTest::newRow("inflection: najemcy finds Najemca") << "najemcy" << QStringList{"W01DW", "W08DW"};
    // W06 was typed without Polish letters. Folding makes its "Zrodlo" and W07's "Źródłem" meet.
    QTest::newRow("folded: zrodlo finds Źródłem") << "zrodlo" << QStringList{"W06DW", "W07DW"};
    QTest::newRow("folded: źródło finds zrodlo") << "źródło" << QStringList{"W06DW", "W07DW"};
    QTest::newRow("folded and inflected, capitals") << "ŹRÓDŁA" << QStringList{"W06DW", "W07DW"};
    // W01 has "kaucja" but not "zwrot", so only W05 is left, with "Zwrot" in its title and
    // "zwrotu" in its text.
    QTest::newRow("every word must occur") << "kaucja zwrot" << QStringList{"W05DW"};
    QTest::newRow("case") << "KAUCJA" << QStringList{"W01DW", "W05DW"};
    QTest::newRow("phrase") << "\"kaucja zwracana\"" << QStringList{"W01DW"};
    QTest::newRow("phrase in the other order") << "\"zwracana kaucja\"" << QStringList{};
    QTest::newRow("phrase of inflected forms") << "\"umowa najmu\"" << QStringList{"W04DW", "W08DW"};
    QTest::newRow("phrase in a title") << "\"zwrot kaucji\"" << QStringList{"W05DW"};
    QTest::newRow("phrase with a prefix") << "\"umowa naj*\"" << QStringList{"W04DW", "W08DW"};
    // W02's title ends with "Czynsz" and its text begins with it. The empty answer shows a phrase
    // does not run across the title into the text.
    QTest::newRow("no phrase from the title into the text") << "\"czynsz czynsz\"" << QStringList{};
    QTest::newRow("prefix") << "wypowiedz*" << QStringList{"W03DW"};
    QTest::newRow("prefix with Polish letters") << "zobowiąz*" << QStringList{"W07DW"};
    QTest::newRow("exclusion") << "kaucja -zwrot" << QStringList{"W01DW"};
    QTest::newRow("excluded phrase") << "kaucja -\"zwrotu kaucji\"" << QStringList{"W01DW"};
    // In W01, "kaucję" follows "wpłaci" and does not come right before "Najemca". The phrase is
    // absent, so W01 stays.
    QTest::newRow("excluded phrase, its words apart") << "wpłaci -\"kaucja najemca\"" << QStringList{"W01DW"};
    // W01 begins "Najemca wpłaci", so the excluded phrase removes the only match.
    QTest::newRow("excluded phrase, its words together") << "wpłaci -\"najemca wpłaci\"" << QStringList{};
    QTest::newRow("exclusion alone finds nothing") << "-kaucja" << QStringList{};
    QTest::newRow("a word nowhere") << "hipoteka" << QStringList{};
    QTest::newRow("a title word") << "finansowania" << QStringList{"W06DW"};
    QTest::newRow("nothing typed") << "  " << QStringList{};
}

void TestSearchQueries::queries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QStringList found = keysFound(text);
    // Sorted so that the expected keys need not follow the ranking.
    found.sort();
    QCOMPARE(found, keys);
}

// Two snippets with one text: the one whose title holds the word first.
void TestSearchQueries::titleHitFirstOnEqualText()
{
    QCOMPARE(keysFound("kara"), (QStringList{"W09DW", "W10DW"}));
    // "Odsetki" occurs only in W10's title, and every word must occur.
    QCOMPARE(keysFound("odsetki kara"), (QStringList{"W10DW"}));
    // The title counts more than the text even where the text says it twice.
    LibraryRows::insertSnippet("W12DW", QStringLiteral("Zwłoka"), "S1DS", " ",
                               LegalLibrary::rtfOf(QStringLiteral("Kara i jeszcze raz kara za zwłokę.")));
    // W12DW is written straight into the rows, so a refresh pass is asked for before it can be
    // found.
    m_index->refresh();
    QVERIFY(refreshed());
    // W09 still ranks first, though W12's text says "kara" twice.
    QCOMPARE(keysFound("kara").first(), QStringLiteral("W09DW"));
    QVERIFY(keysFound("kara").contains(QStringLiteral("W12DW")));
}

void TestSearchQueries::resultsCarryWhatTheRowsShow()
{
    const SearchResults results = m_index->search(QStringLiteral("kaucja zwracana"), 50);
    QCOMPARE(results.snippets.size(), 1);
    const IndexedSnippet &found = results.snippets.first();
    QCOMPARE(found.title, QStringLiteral("Kaucja"));
    QCOMPARE(found.schemaKey, QStringLiteral("S1DS"));
    // The rows store a blank group (" "), and it comes back as an empty string.
    QCOMPARE(found.groupKey, QString());
    // The text is plain, with the CP1250 escapes of the RTF decoded back to Polish letters.
    QVERIFY(found.text.contains(QStringLiteral("Kaucja zwracana jest w terminie miesiąca")));
    QVERIFY(!found.textLeftOut);
    QVERIFY(found.recordVersion > 0);
    // The hits mark the words of the query, in the forms the text has.
    WordForms &forms = m_index->forms();
    // "kaucję" is the form in the text, not the query's "kaucja", yet it matches. "Najemca" was
    // not asked for, so it is not marked.
    QVERIFY(results.hits.matches(forms.termsOf(u"kaucję")));
    QVERIFY(results.hits.matches(forms.termsOf(u"zwracana")));
    QVERIFY(!results.hits.matches(forms.termsOf(u"Najemca")));
}

void TestSearchQueries::prefixesStandForAThousandWordsAtMost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("narrowed");
    // "qxa*" reaches the limit exactly and is not narrowed. "qxb*" is one past it. "qxb000*"
    // stands for far fewer words.
    QTest::newRow("a thousand words") << "qxa*" << false;
    QTest::newRow("a thousand and one") << "qxb*" << true;
    QTest::newRow("a few") << "qxb000*" << false;
    QTest::newRow("no prefix") << "qxb0001" << false;
}

// A prefix stands for at most MaxWildcardTerms words of the index (the
// most frequent): past them, the answer says it was narrowed, and still
// finds what the words it stands for find.
void TestSearchQueries::prefixesStandForAThousandWordsAtMost()
{
    QFETCH(QString, text);
    QFETCH(bool, narrowed);
    const SearchResults results = m_index->search(text, 50);
    QCOMPARE(results.narrowed, narrowed);
    // Even when narrowed, the words that are kept all live in K01DW, so that snippet is still the
    // one result.
    QCOMPARE(results.snippets.size(), 1);
    QCOMPARE(results.snippets.first().key, QStringLiteral("K01DW"));
}

QTEST_MAIN(TestSearchQueries)
#include "tst_searchqueries.moc"
