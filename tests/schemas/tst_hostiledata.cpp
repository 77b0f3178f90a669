// Stored data another client may have left behind: a snippet that unpacks to
// hundreds of megabytes, schema lines that cannot be keys, a key list too
// large to unpack. Each is reported by name, and the rest composes.

#include "editor/RichEdit.h"
#include "schemas/Composition.h"
#include "schemas/SchemaQueries.h"
#include "store/Cp1250.h"
#include "store/StoreLimits.h"
#include "store/TextUtils.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/ZlibBomb.h"
#include "tests/schemas/LibraryRows.h"

#include <QtTest>

namespace {

QString key(int n) { return QStringLiteral("K%1DW").arg(n, 3, 10, QLatin1Char('0')); }

void storeRaw(const char *table, const QString &gid, const QString &title, const QByteArray &blob)
{
    const QString column = QLatin1String(table) == QLatin1String("KD_WYCINKI") ? "wycinek" : "schemat";
    QVERIFY(ExecStatement(QStringLiteral("insert into %1 (gid, tytul, %2) values (:g, :t, :b)").arg(table, column),
                          {gid, title, blob}, QStringLiteral("SSB")));
}

} // namespace

class TestHostileData : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bombSnippetComposesTheRest();
    void linesThatCannotBeKeys_data();
    void linesThatCannotBeKeys();
    void storedSchemaDropsBadLines();
    void schemaListOverTheCeiling();
    void keyWidthIsAskedAgainOnANewConnection();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
};

void TestHostileData::init()
{
    SetStoreLimits(StoreLimits{});
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    for (int n = 1; n <= 4; ++n)
        LibraryRows::insertSnippet(key(n), QStringLiteral("Tytuł %1").arg(n), QStringLiteral("S1DS"),
                                   QStringLiteral(" "),
                                   LibraryRows::rtfOf({QStringLiteral("Ust\\'eap %1.").arg(n)}));
}

void TestHostileData::cleanup()
{
    m_db.reset();
    m_reporter.reset();
    SetStoreLimits(StoreLimits{});
}

// A few hundred kilobytes stored, 300 MB unpacked: past the 64 MB ceiling.
// The message names the snippet; it reads as empty (so its entry stays and
// composes empty), and the next snippet reads as ever.
void TestHostileData::bombSnippetComposesTheRest()
{
    const QByteArray bomb = ZlibBomb(300);
    QVERIFY(bomb.size() < 1024 * 1024);
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::UpdateSnippetContent), {bomb, key(2)}, QStringLiteral("BS")));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::RenameSnippet), {QStringLiteral("Bomba ąę"), key(2)}));

    DatabaseSnippetSource source;
    QByteArray rtf;
    QCOMPARE(source.read(key(1), rtf), SnippetTextSource::Status::Found);
    QVERIFY(!rtf.isEmpty());
    QCOMPARE(source.read(key(2), rtf), SnippetTextSource::Status::Found);
    QVERIFY(rtf.isEmpty());
    QCOMPARE(source.read(key(3), rtf), SnippetTextSource::Status::Found);
    RichEdit doc;
    doc.loadRtf(rtf);
    QCOMPARE(doc.plainText(), QStringLiteral("Ustęp 3."));

    QCOMPARE(m_reporter->texts.size(), 1);
    const QString text = m_reporter->texts.first();
    QVERIFY2(text.startsWith(QStringLiteral("Nie mogę odczytać wycinka „Bomba ąę”")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("64 MB")), qPrintable(text));
}

void TestHostileData::linesThatCannotBeKeys_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("canBe");
    QTest::newRow("a key") << key(1) << true;
    QTest::newRow("Polish letters") << QStringLiteral("KŁÓDKADW") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank in front") << " " + key(1) << false;
    QTest::newRow("blank behind") << key(1) + " " << false;
    QTest::newRow("tab inside") << QStringLiteral("K0\t1DW") << false;
    QTest::newRow("NUL inside") << QString("K0") + QChar(0) + QString("1DW") << false;
    QTest::newRow("undefined CP1250 byte") << fromCp1250("K\x81" "1DW") << false;
    QTest::newRow("no CP1250 character") << QStringLiteral("K☃DW") << false;
    QTest::newRow("as long as the column") << QString(34, u'A') << true;
    QTest::newRow("longer than the column") << QString(35, u'A') << false;
}

void TestHostileData::linesThatCannotBeKeys()
{
    QFETCH(QString, line);
    QTEST(CanBeSnippetKey(line, 34), "canBe");
}

// A stored list with hostile lines: the good keys come, the bad lines are
// dropped like deleted snippets, and no statement fails.
void TestHostileData::storedSchemaDropsBadLines()
{
    LibraryRows::insertSnippet(QStringLiteral("KŁ01DW"), QStringLiteral("Kłódka"), QStringLiteral("S1DS"),
                               QStringLiteral(" "), LibraryRows::rtfOf({QStringLiteral("Zamek")}));
    const QByteArray content = key(1).toLatin1() + "\r\n"
                               + "  " + key(2).toLatin1() + "\r\n"  // padded
                               + key(3).toLatin1() + " \r\n"        // padded
                               + QByteArray(40000, 'A') + "\r\n"    // far too long
                               + QByteArray("K0\0" "02DW", 7) + "\r\n" // a NUL
                               + "K\x81" "03DW\r\n"                  // no CP1250 character
                               + "K\xA3" "01DW\r\n"                  // "KŁ01DW" in CP1250
                               + key(4).toLatin1() + "\r\n";
    LibraryRows::insertSchema(QStringLiteral("S1DS"), QStringLiteral("Wrogi"), content);

    const StoredSchema schema = ReadStoredSchema(QStringLiteral("S1DS"));
    QVERIFY(schema.found);
    QCOMPARE(KeysOf(schema.entries), (QStringList{key(1), QStringLiteral("KŁ01DW"), key(4)}));
    QCOMPARE(schema.skipped, 5);
    QVERIFY2(m_reporter->texts.isEmpty(), qPrintable(m_reporter->texts.join('\n')));
    QVERIFY(!IsTransactionActive());
}

// A key list that would unpack past the ceiling names the schema and ends
// the command; nothing is listed.
void TestHostileData::schemaListOverTheCeiling()
{
    storeRaw("KD_SCHEMATY", QStringLiteral("S9DS"), QStringLiteral("Olbrzym"), ZlibBomb(70));
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ReadStoredSchema(QStringLiteral("S9DS")));
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY2(m_reporter->texts.first().startsWith(QStringLiteral("Nie mogę odczytać listy wycinków schematu „Olbrzym”")),
             qPrintable(m_reporter->texts.first()));
    QVERIFY(!IsTransactionActive());
    // The selectors still list it: they never read the lists.
    QCOMPARE(KeysOf(AllSchemaEntries()), QStringList{QStringLiteral("S9DS")});
}

// The key column's width is kept while a connection lasts; a database
// connected afterwards is read with its own width, so its longer keys are
// not dropped as lines that cannot be keys.
void TestHostileData::keyWidthIsAskedAgainOnANewConnection()
{
    const QString wide(40, u'W');
    LibraryRows::insertSchema(QStringLiteral("S1DS"), QStringLiteral("Szeroki"),
                              wide.toLatin1() + "\r\n" + key(1).toLatin1() + "\r\n");
    QCOMPARE(KeysOf(ReadStoredSchema(QStringLiteral("S1DS")).entries), QStringList{key(1)});

    // The same database with a wider key column (a key in use cannot be
    // widened in place).
    QVERIFY(ConnectDatabase(m_db->path(), TestParameterText()));
    QVERIFY(ExecStatement(QStringLiteral("drop table KD_WYCINKI")));
    QVERIFY(ExecStatement(QStringLiteral("create table KD_WYCINKI (GID varchar(40) character set WIN1250 not null "
                                         "primary key, TYTUL varchar(80) character set WIN1250, GIDS varchar(34) "
                                         "character set WIN1250, GIDG varchar(34) character set WIN1250, "
                                         "WYCINEK blob sub_type 0)")));
    for (const QString &gid : {wide, key(1)})
        LibraryRows::insertSnippet(gid, QStringLiteral("Szeroki"), QStringLiteral("S1DS"), QStringLiteral(" "),
                                   LibraryRows::rtfOf({QStringLiteral("x")}));
    QCOMPARE(KeysOf(ReadStoredSchema(QStringLiteral("S1DS")).entries), (QStringList{wide, key(1)}));
    QVERIFY2(m_reporter->texts.isEmpty(), qPrintable(m_reporter->texts.join('\n')));
}

QTEST_MAIN(TestHostileData)
#include "tst_hostiledata.moc"
