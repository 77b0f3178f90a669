// Compressed contents in blob columns, through a real database.

#include "store/Blob.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/ZlibBomb.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

QByteArray randomBytes(int n)
{
    QByteArray out(n, '\0');
    // A fixed seed gives the same bytes on every run; random bytes barely compress, so the stored
    // form stays about as large as the input.
    QRandomGenerator gen(1234);
    for (char &c : out)
        c = char(gen.bounded(256));
    return out;
}

QueryPtr storeAndRead(const QByteArray &content)
{
    // Inserts row K1DW with its content packed into WYCINEK, commits, and opens the content query
    // on the same key; init gives each data row a fresh database, so the key is free each time.
    QueryPtr q = PrepareInsert(Sql::SnippetsTable);
    q->param("GID").setValue("K1DW");
    q->param("TYTUL").setValue("t");
    BindCompressedText(content, q->param("WYCINEK"));
    q->execute();
    CommitIfActive();
    return OpenQuery(Sql::SnippetContent, {"K1DW"});
}

} // namespace

class TestBlob : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void storedFormIsPlainZlib();
    void notZlibIsAnError();
    void fieldToFile();
    void compressedFileAndRawText();
    void overTheCeiling();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
};

void TestBlob::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestBlob::cleanup()
{
    m_db.reset();
    m_reporter.reset();
}

void TestBlob::roundTrip_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'b9\\'e6 \xA7 1.}\r\n");
    QTest::newRow("all byte values") << [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b += char(i);
        return b;
    }();
    // Larger than one 64 KB segment even after compression.
    QTest::newRow("incompressible 300 KB") << randomBytes(300 * 1024);
    // Two megabytes of one letter pack small but unpack large.
    QTest::newRow("compressible 2 MB") << QByteArray(2 * 1024 * 1024, 'x');
}

void TestBlob::roundTrip()
{
    QFETCH(QByteArray, content);
    QueryPtr q = storeAndRead(content);
    const Field f = q->fieldByName("wycinek");
    QCOMPARE(f.isNull(), content.isEmpty()); // an empty content is stored as NULL
    QCOMPARE(FieldToText(f), content);
    // FieldToStream writes the unpacked content into an open device.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FieldToStream(f, out);
    QCOMPARE(out.data(), content);
}

void TestBlob::storedFormIsPlainZlib()
{
    const QByteArray content = QByteArray("{\\rtf1 Zażółć gęślą jaźń}\r\n").repeated(50);
    QueryPtr q = storeAndRead(content);
    const QByteArray stored = q->fieldByName("wycinek").bytes();
    // The stored value starts with the same two header bytes the compression tests expect of the
    // blob form.
    QCOMPARE(stored.left(2), QByteArray("\x78\x01"));
    // zlib's own decoder, with no framing around the stream.
    QByteArray inflated(content.size(), '\0');
    uLongf size = uLongf(inflated.size());
    QCOMPARE(::uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
                          reinterpret_cast<const Bytef *>(stored.constData()), uLong(stored.size())),
             Z_OK);
    QCOMPARE(inflated.left(int(size)), content);
}

void TestBlob::notZlibIsAnError()
{
    // An update that matches no row still succeeds.
    QVERIFY(ExecStatement(Sql::UpdateSnippetContent, {"x", "none"}, "BS")); // nothing matches: fine
    QueryPtr ins = PrepareInsert(Sql::SnippetsTable);
    ins->param("GID").setValue("K1DW");
    // BindRawText stores the bytes as given, without packing them.
    BindRawText("this is not a zlib stream", ins->param("WYCINEK"));
    ins->execute();
    CommitIfActive();
    QueryPtr q = OpenQuery(Sql::SnippetContent, {"K1DW"});
    QVERIFY_THROWS_EXCEPTION(StoreError, FieldToText(q->fieldByName("wycinek")));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY_THROWS_EXCEPTION(StoreError, FieldToStream(q->fieldByName("wycinek"), out));
    // A failed read writes nothing to the device.
    QVERIFY(out.data().isEmpty());
    // A truncated stream too.
    QVERIFY(ExecStatement(Sql::UpdateSnippetContent, {QByteArray("abc").repeated(1000), "K1DW"}, "bS"));
    const QByteArray packed = OpenQuery(Sql::SnippetContent, {"K1DW"})->fieldByName("wycinek").bytes();
    QCOMPARE(packed.left(2), QByteArray("\x78\x01"));
    // Half of a packed stream keeps a valid header but ends early.
    QVERIFY(ExecStatement(Sql::UpdateSnippetContent, {packed.left(packed.size() / 2), "K1DW"}, "BS"));
    QueryPtr cut = OpenQuery(Sql::SnippetContent, {"K1DW"});
    QVERIFY_THROWS_EXCEPTION(StoreError, FieldToText(cut->fieldByName("wycinek")));
}

void TestBlob::fieldToFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("out.pdf");
    {
        // The file starts with old content, so the next step must truncate it.
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    QueryPtr none = storeAndRead({});
    FieldToFile(none->fieldByName("wycinek"), name);
    QCOMPARE(QFileInfo(name).size(), 0); // a NULL field leaves an empty file

    // "bS" packs the value; FieldToFile writes it back unpacked.
    QVERIFY(ExecStatement(Sql::UpdateSnippetContent, {"%PDF-1.4 help", "K1DW"}, "bS"));
    QueryPtr q = OpenQuery(Sql::SnippetContent, {"K1DW"});
    FieldToFile(q->fieldByName("wycinek"), name);
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 help"));
    // A path under a missing directory cannot be opened and raises StoreError.
    QVERIFY_THROWS_EXCEPTION(StoreError, FieldToFile(q->fieldByName("wycinek"), dir.filePath("no/such/dir/x")));
}

void TestBlob::compressedFileAndRawText()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("Folianto.pdf");
    const QByteArray content = randomBytes(100 * 1024);
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // "Sf" takes a name and a path; the file's bytes are stored in the packed form that
    // FieldToText reads back unchanged.
    QVERIFY(ExecStatement(Sql::InsertStoredFile, {"FOLIANTO.PDF", name}, "Sf"));
    QueryPtr q = OpenQuery(Sql::StoredFile, {"FOLIANTO.PDF"});
    QCOMPARE(FieldToText(q->fieldByName("podprogram")), content);

    Param p;
    // BindCompressedFile on a file that does not exist raises StoreError.
    QVERIFY_THROWS_EXCEPTION(StoreError, BindCompressedFile(dir.filePath("missing"), p));
    // An empty raw text makes a NULL parameter that keeps the blob type.
    BindRawText({}, p);
    QVERIFY(p.isNull());
    QCOMPARE(p.type(), ParamType::Blob);
    BindMemoText("memo", p);
    QCOMPARE(p.type(), ParamType::Memo);
    QCOMPARE(p.value().toByteArray(), QByteArray("memo"));
}

// A stored value over the ceiling is not read past it, and one that unpacks
// past it is not unpacked past it: both are errors of the one field, asked
// for when its content is asked for, while the row's other fields read.
void TestBlob::overTheCeiling()
{
    StoreLimits limits;
    limits.blobCeilingBytes = 1 << 20;
    SetStoreLimits(limits);
    // The scope guard restores the default limits even when a check fails and returns early, so
    // later tests see the built-in ceiling.
    const auto cleanup = qScopeGuard([] { SetStoreLimits(StoreLimits{}); });
    // "SSB" stores the value as given: BIGDW holds one byte more than the 1 MiB ceiling, over it
    // before any unpacking.
    QVERIFY(ExecStatement("insert into KD_WYCINKI (gid, tytul, wycinek) values (:g, :t, :w)",
                          {"BIGDW", "Za duży", randomBytes((1 << 20) + 1)}, "SSB"));
    // BOMBDW holds a small packed stream that, as in the compression tests, unpacks to 2 MB, past
    // the ceiling.
    QVERIFY(ExecStatement("insert into KD_WYCINKI (gid, tytul, wycinek) values (:g, :t, :w)",
                          {"BOMBDW", "Bomba", ZlibBomb(2)}, "SSB"));
    QueryPtr q = OpenQuery("select gid, tytul, wycinek from KD_WYCINKI order by gid");
    QCOMPARE(q->recordCount(), 2);
    // Rows come back as BIGDW then BOMBDW; in each the title reads and the content is non-NULL,
    // but reading the content throws with the ceiling named in the message.
    for (q->first(); !q->eof(); q->next()) {
        QVERIFY(!StoredText(q->fieldByName("tytul")).isEmpty());
        QVERIFY(!q->fieldByName("wycinek").isNull());
        try {
            FieldToText(q->fieldByName("wycinek"));
            QFAIL("read past the ceiling");
        } catch (const StoreError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("1 MB")), qPrintable(e.text()));
        }
    }
    // Both errors reach the caller as exceptions and nothing is reported.
    QVERIFY(m_reporter->texts.isEmpty());
}

QTEST_GUILESS_MAIN(TestBlob)
#include "tst_blob.moc"
