// Reading a composition's snippets many keys per statement (and through the
// content cache) builds the same document, byte for byte as the writer puts
// it out, as reading them one statement per key: over the demo library's
// schemas and over a library made to cross every edge of the batched read
// (chunk boundaries, texts too large to travel inside a row, empty and
// damaged texts, missing and repeated keys, a key with a Polish letter).

#include "editor/RichEdit.h"
#include "schemas/Composition.h"
#include "schemas/SchemaQueries.h"
#include "store/ContentCache.h"
#include "store/SnippetContents.h"
#include "store/TextUtils.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString key(int n) { return QStringLiteral("K%1DW").arg(n, 4, 10, QLatin1Char('0')); }

struct Composed {
    QByteArray rtf;
    CompositionResult result;
    QStringList reported;
};

Composed compose(const QStringList &keys, SnippetTextSource &source)
{
    RecordingReporter reporter;
    RichEdit doc;
    Composed c;
    c.result = ComposeSnippets(doc, keys, source);
    c.rtf = doc.toRtf();
    c.reported = reporter.texts;
    return c;
}

// Text that deflate cannot shrink much: it stays larger than a row carries.
QByteArray bulkyText(int n, int bytes)
{
    QRandomGenerator random{quint32(n)};
    QByteArray words;
    while (words.size() < bytes)
        words += char('a' + random.bounded(26));
    return LibraryRows::rtfOf({QStringLiteral("\\'a7 Za\\'b3\\'b9cznik %1").arg(n), QString::fromLatin1(words)});
}

} // namespace

class TestBatchedReads : public QObject {
    Q_OBJECT
private slots:
    void demoSchemas();
    void edgesOfTheBatch_data();
    void edgesOfTheBatch();
    void cleanupTestCase() { m_db.reset(); }

private:
    void compareWays(const QStringList &keys, const QString &cacheFolder);
    void makeLibrary();
    std::unique_ptr<TestDatabase> m_db;
};

void TestBatchedReads::compareWays(const QStringList &keys, const QString &cacheFolder)
{
    PerKeySnippetSource perKey;
    const Composed expected = compose(keys, perKey);

    DatabaseSnippetSource batched;
    const Composed plain = compose(keys, batched);
    QCOMPARE(plain.rtf, expected.rtf);
    QCOMPARE(plain.result.ranges, expected.result.ranges);
    QCOMPARE(plain.result.removedRows, expected.result.removedRows);
    QCOMPARE(plain.result.numbered, expected.result.numbered);
    QCOMPARE(plain.reported, expected.reported);

    // Through a cache, first empty and then full.
    ContentCache cache(cacheFolder, 64 << 20);
    for (int pass = 0; pass < 2; ++pass) {
        SnippetContents contents(&cache);
        QVERIFY(contents.fetch(keys));
        DatabaseSnippetSource cached(contents.rows());
        const Composed viaCache = compose(keys, cached);
        QCOMPARE(viaCache.rtf, expected.rtf);
        QCOMPARE(viaCache.result.ranges, expected.result.ranges);
        QCOMPARE(viaCache.result.removedRows, expected.result.removedRows);
        QCOMPARE(viaCache.reported, expected.reported);
    }
}

// The demo library as the host stand-in makes it: every schema composes
// the same both ways, and so does the schema list read with its texts.
void TestBatchedReads::demoSchemas()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.fdb"));
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(TESSARO_HOST), {QStringLiteral("init"), db});
    QVERIFY(host.waitForFinished(180000));
    QVERIFY2(host.exitCode() == 0, host.readAll().constData());
    QVERIFY(ConnectDatabase(db, TestParameterText()));
    const KeyedEntries schemas = AllSchemaEntries();
    QVERIFY(schemas.size() >= 3);
    for (const KeyedEntry &schema : schemas) {
        const StoredSchema titlesOnly = ReadStoredSchema(schema.key);
        const StoredSchema withTexts = ReadStoredSchema(schema.key, true);
        QCOMPARE(withTexts.entries, titlesOnly.entries);
        QVERIFY2(!titlesOnly.entries.isEmpty(), qPrintable(schema.title));
        compareWays(KeysOf(titlesOnly.entries), dir.filePath(QStringLiteral("cache")));
    }
    CloseDatabase();
}

void TestBatchedReads::edgesOfTheBatch_data()
{
    QTest::addColumn<QList<int>>("list"); // snippet numbers; 0 is a key no snippet has
    QList<int> all;
    for (int n = 1; n <= 600; ++n)
        all << n;
    QTest::newRow("600 snippets, past two chunks") << all;
    QTest::newRow("one") << QList<int>{7};
    QTest::newRow("repeated and missing") << QList<int>{3, 0, 3, 5, 0, 0, 3, 598, 5};
    QTest::newRow("chunk edge") << all.mid(0, 257);
    QTest::newRow("bulky, empty, damaged") << QList<int>{1, 100, 200, 300, 2, 400, 500, 3};
    QTest::newRow("only missing") << QList<int>{0, 0};
}

// Every 100th snippet is too large to travel in a row, 200 and 400 are
// stored empty (NULL), 300 is not a zlib stream, 500 has a Polish letter in
// its key; a third are numbered sections.
void TestBatchedReads::makeLibrary()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    for (int n = 1; n <= 600; ++n) {
        const QString k = n == 500 ? QStringLiteral("KŁ0500DW") : key(n);
        QByteArray rtf = LibraryRows::rtfOf({n % 3 ? QStringLiteral("Ust\\'eap %1").arg(n)
                                                   : QStringLiteral("\\'a7 Postanowienie %1").arg(n),
                                             QStringLiteral("Tre\\'9c\\'e6 %1.").arg(n)});
        if (n % 100 == 0 && n != 200 && n != 300 && n != 400)
            rtf = bulkyText(n, 90000);
        if (n == 200 || n == 400)
            rtf.clear();
        LibraryRows::insertSnippet(k, QStringLiteral("Tytuł %1").arg(n), QStringLiteral("S1DS"), QStringLiteral(" "),
                                   rtf);
    }
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::UpdateSnippetContent), {QByteArray("not zlib"), key(300)},
                          QStringLiteral("BS")));
}

void TestBatchedReads::edgesOfTheBatch()
{
    QFETCH(QList<int>, list);
    if (!m_db)
        makeLibrary();
    QVERIFY(m_db && m_db->isValid());
    QStringList keys;
    for (int n : list)
        keys << (n == 0 ? QStringLiteral("BRAKDW") : n == 500 ? QStringLiteral("KŁ0500DW") : key(n));
    QTemporaryDir cache;
    compareWays(keys, cache.path());
}

QTEST_MAIN(TestBatchedReads)
#include "tst_batchedreads.moc"
