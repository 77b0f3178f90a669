// The blob form (bare zlib at level 1) and the chunk-boundary adjustment.

#include "store/Compression.h"
#include "store/Failure.h"
#include "store/StoreLimits.h"
#include "tests/common/ZlibBomb.h"

#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>
#include <zlib.h>

namespace {

// DeflateStream packs in place, so the argument is taken by value and the packed copy returned.
QByteArray Deflated(QByteArray bytes)
{
    DeflateStream(bytes);
    return bytes;
}

// Same seed, same bytes; used where the content must not compress.
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

QByteArray Letters(qsizetype n)
{
    // A run with no delimiter in it, which the adjustment tests rely on.
    return QByteArray(n, 'x');
}

} // namespace

class TestCompression : public QObject {
    Q_OBJECT
private slots:
    // First, while the process's peak memory is still low.
    void bombCostsNoMoreThanTheCeiling();
    void ceiling_data();
    void ceiling();

    void roundTrip_data();
    void roundTrip();
    void blobFormIsBareZlibAtLevelOne();
    void readsStreamsOfOtherLevels();
    void emptyStaysEmpty();
    void badData_data();
    void badData();
    void badDataLeavesStreamUnchanged();

    void adjustUnchanged_data();
    void adjustUnchanged();
    void adjustMovesTheRun();
    void adjustWholeKilobyteWithoutDelimiterIsLeft();
    void adjustDelimiterAtPreviousBoundary();
    void adjustSeveralKilobytes();
    void delimiters();
};

namespace {

qint64 peakMemoryBytes()
{
    // The result of getrusage is not checked; if it fails, usage stays zeroed and the peak reads
    // 0.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux
}

} // namespace

// A blob of 2.5 MB that would unpack to 2.5 GB: unpacking stops at the
// ceiling, and memory never holds more than that.
void TestCompression::bombCostsNoMoreThanTheCeiling()
{
    // Under 4 MB packed, while the built-in ceiling is 64 MiB.
    QByteArray bomb = ZlibBomb(2500);
    QVERIFY(bomb.size() < 4 * 1024 * 1024);
    const qint64 ceiling = CurrentStoreLimits().blobCeilingBytes;
    QCOMPARE(ceiling, 64LL * 1024 * 1024);
    const qint64 before = peakMemoryBytes();
    try {
        InflateStream(bomb);
        QFAIL("a bomb unpacked");
    } catch (const StoreError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("64 MB")), qPrintable(e.text()));
    }
    // On refusal the input keeps its packed form; its first two bytes still match a smaller
    // bomb's.
    QCOMPARE(bomb.left(2), ZlibBomb(1).left(2)); // left unchanged
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks in quarantine and adds its
    // shadow: the process's peak tells nothing about the unpacking there.
    Q_UNUSED(before);
#else
    const qint64 grown = peakMemoryBytes() - before;
    // The allowance is the ceiling plus 32 MiB for whatever else the process allocates.
    QVERIFY2(grown < ceiling + 32 * 1024 * 1024, qPrintable(QString::number(grown)));
#endif
}

void TestCompression::ceiling_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<qint64>("ceiling");
    // -1 in this column means the stream must be refused.
    QTest::addColumn<qint64>("unpacked"); // -1: refused
    const QByteArray tenThousand = Deflated(RandomBytes(10000, 7));
    // The ceiling is inclusive: 10000 unpacked bytes pass a ceiling of 10000 and fail one of 9999.
    QTest::newRow("exactly the ceiling") << tenThousand << qint64(10000) << qint64(10000);
    QTest::newRow("one byte over") << tenThousand << qint64(9999) << qint64(-1);
    QTest::newRow("2 MB of zeros, ceiling 1 MB") << ZlibBomb(2) << qint64(1 << 20) << qint64(-1);
    // 2 << 20 is 2097152 bytes, exactly what ZlibBomb(2) is expected to unpack to here.
    QTest::newRow("2 MB of zeros, ceiling 2 MB") << ZlibBomb(2) << qint64(2 << 20) << qint64(2 << 20);
    // This row passes -1 as the ceiling and relies on the built-in 64 MiB to refuse 300 MB.
    QTest::newRow("300 MB of zeros, built-in ceiling") << ZlibBomb(300) << qint64(-1) << qint64(-1);
}

void TestCompression::ceiling()
{
    QFETCH(QByteArray, packed);
    QFETCH(qint64, ceiling);
    QFETCH(qint64, unpacked);
    QByteArray stream = packed;
    if (unpacked < 0) {
        QVERIFY_THROWS_EXCEPTION(StoreError, InflateStream(stream, ceiling));
        // A refused stream is left byte for byte as it was.
        QCOMPARE(stream, packed);
    } else {
        InflateStream(stream, ceiling);
        QCOMPARE(stream.size(), unpacked);
    }
}

void TestCompression::roundTrip_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("one byte") << QByteArray("a");
    QTest::newRow("RTF text") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'b9\\'e6 \xA7 1\\par\r\n}\r\n");
    QTest::newRow("every byte value") << [] {
        QByteArray b(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            b[i] = char(i);
        return b;
    }();
    QTest::newRow("exactly one output piece") << Letters(4096);
    QTest::newRow("random, incompressible") << RandomBytes(100'000, 7);
    QTest::newRow("large and repetitive") << QByteArray(5'000'000, 'q');
}

void TestCompression::roundTrip()
{
    QFETCH(QByteArray, content);
    QByteArray stream = content;
    DeflateStream(stream);
    // Even a one-byte input comes out different, as zlib adds its header and check value.
    QVERIFY(stream != content);
    InflateStream(stream);
    QCOMPARE(stream, content);
}

void TestCompression::blobFormIsBareZlibAtLevelOne()
{
    const QByteArray content = QByteArray("Umowa najmu lokalu\r\n").repeated(50);
    const QByteArray blob = Deflated(content);
    // The same two header bytes the blob tests check on stored values.
    QCOMPARE(blob.left(2), QByteArray("\x78\x01"));
    // No framing: zlib's own one-shot reader takes the whole blob as is.
    QByteArray plain(content.size(), Qt::Uninitialized);
    uLongf plainSize = uLongf(plain.size());
    QCOMPARE(uncompress(reinterpret_cast<Bytef *>(plain.data()), &plainSize,
                        reinterpret_cast<const Bytef *>(blob.constData()), uLong(blob.size())), Z_OK);
    QCOMPARE(qsizetype(plainSize), content.size());
    QCOMPARE(plain, content);
}

void TestCompression::readsStreamsOfOtherLevels()
{
    // Older rows may have been written by other programs at other levels.
    const QByteArray content = QByteArray("abcdefgh").repeated(3000);
    // compressBound gives the largest packed size, so the buffer is big enough; it is then cut to
    // the size compress2 reports.
    QByteArray blob(qsizetype(compressBound(uLong(content.size()))), Qt::Uninitialized);
    uLongf size = uLongf(blob.size());
    // Level 9, not the level DeflateStream writes with.
    QCOMPARE(compress2(reinterpret_cast<Bytef *>(blob.data()), &size,
                       reinterpret_cast<const Bytef *>(content.constData()), uLong(content.size()), 9),
             Z_OK);
    blob.truncate(qsizetype(size));
    InflateStream(blob);
    QCOMPARE(blob, content);
}

void TestCompression::emptyStaysEmpty()
{
    QByteArray stream;
    // An empty input produces no header at all, in either direction.
    DeflateStream(stream);
    QVERIFY(stream.isEmpty());
    InflateStream(stream);
    QVERIFY(stream.isEmpty());
}

void TestCompression::badData_data()
{
    QTest::addColumn<QByteArray>("blob");
    const QByteArray good = Deflated(QByteArray("Zawartość wycinka ").repeated(500));
    QTest::newRow("not zlib at all") << QByteArray("{\\rtf1 plain text}");
    QTest::newRow("header only") << good.left(2);
    QTest::newRow("cut in the middle") << good.left(good.size() / 2);
    // The last four bytes of a zlib stream are its check value; these rows cut it, damage it or
    // damage the body, and each must raise StoreError.
    QTest::newRow("missing check value") << good.left(good.size() - 4);
    QTest::newRow("last byte missing") << good.left(good.size() - 1);
    QByteArray flipped = good;
    // Flipping bits in the last byte leaves the body whole and the check value wrong.
    flipped[flipped.size() - 1] = char(flipped.at(flipped.size() - 1) ^ 0x55);
    QTest::newRow("wrong check value") << flipped;
    QByteArray corrupt = good;
    // Bytes 10 to 39 are overwritten.
    for (qsizetype i = 10; i < 40; ++i)
        corrupt[i] = char(0xFF);
    QTest::newRow("corrupt body") << corrupt;
    QTest::newRow("single byte") << QByteArray("\x78");
    QTest::newRow("asks for a dictionary") << QByteArray("\x78\xBB\x00\x00\x00\x01", 6);
}

void TestCompression::badData()
{
    QFETCH(QByteArray, blob);
    QVERIFY_THROWS_EXCEPTION(StoreError, InflateStream(blob));
}

void TestCompression::badDataLeavesStreamUnchanged()
{
    const QByteArray bad("definitely not a zlib stream");
    QByteArray stream = bad;
    try {
        InflateStream(stream);
        QFAIL("no error");
    } catch (const StoreError &e) {
        QVERIFY(!e.text().isEmpty());
    }
    // The failed call left the input bytes in place.
    QCOMPARE(stream, bad);
}

void TestCompression::adjustUnchanged_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    // 1024 bytes in all: the only boundary falls at the very end, so nothing moves.
    QTest::newRow("exactly one kilobyte") << (QByteArray(1000, ' ') + Letters(24));
    QTest::newRow("short") << QByteArray("{\\rtf1 abc}");
    // Texts holding "\pict" or "\object" are left as they are, even past a kilobyte.
    QTest::newRow("picture") << (QByteArray(1000, ' ') + "\\pict" + Letters(2000));
    QTest::newRow("object") << (Letters(3000) + " \\object");
    // The byte just before the boundary, index 1023, is the blank, so the letters after it already
    // start at 1024.
    QTest::newRow("boundary on a delimiter")
        << (Letters(1023) + " " + Letters(100));
    // A blank at index 0 alone is not used to move the run.
    QTest::newRow("delimiter only at position 1")
        << (QByteArray(" ") + Letters(1500));
}

void TestCompression::adjustUnchanged()
{
    QFETCH(QByteArray, text);
    QCOMPARE(AdjustChunkBoundaries(text), text);
}

void TestCompression::adjustMovesTheRun()
{
    // Position 1000 is a blank and 1001..1024 (and on) are letters.
    const QByteArray text = Letters(999) + " " + Letters(24) + Letters(100);
    const QByteArray adjusted = AdjustChunkBoundaries(text);
    QCOMPARE(adjusted.size(), text.size() + 24);
    QCOMPARE(adjusted.left(1000), text.left(1000));
    QCOMPARE(adjusted.mid(1000, 24), QByteArray(24, char(29)));
    QCOMPARE(adjusted.mid(1024), text.mid(1000));
}

void TestCompression::adjustWholeKilobyteWithoutDelimiterIsLeft()
{
    // Within the second kilobyte there is no delimiter and the character at
    // the previous boundary is a letter: nothing to move the run behind.
    const QByteArray text = Letters(3000);
    QCOMPARE(AdjustChunkBoundaries(text), text);
}

void TestCompression::adjustDelimiterAtPreviousBoundary()
{
    // Position 1024 is a blank, 1025 on are letters: the walk for 2048 stops at
    // 1024 on a delimiter and a whole kilobyte of fillers goes in. The fillers
    // are delimiters themselves, so the still longer run is pushed again at
    // each later boundary up to the fifth.
    const QByteArray text = Letters(1023) + " " + Letters(1500);
    const QByteArray adjusted = AdjustChunkBoundaries(text);
    QCOMPARE(adjusted.size(), text.size() + 4 * 1024);
    QCOMPARE(adjusted.left(1024), text.left(1024));
    QCOMPARE(adjusted.mid(1024, 4 * 1024), QByteArray(4 * 1024, char(29)));
    QCOMPARE(adjusted.mid(5 * 1024), text.mid(1024));
}

void TestCompression::adjustSeveralKilobytes()
{
    // A control word straddles every boundary; each one is moved in turn, and
    // only the first five boundaries count.
    QByteArray text;
    // Each kilobyte is 1020 blanks and "\par", so index 1023 holds the "r" of a control word that
    // starts at 1020. Four fillers at 1020 to 1023 move the first "\par" to 1024, and every later
    // kilobyte shifts by the same four bytes, so its "\par" starts at its boundary too.
    for (int k = 0; k < 7; ++k)
        text += QByteArray(1020, ' ') + "\\par";
    const QByteArray adjusted = AdjustChunkBoundaries(text);
    for (int i = 1; i <= 5; ++i) {
        const qsizetype b = i * 1024;
        QVERIFY2(IsBoundaryDelimiter(adjusted.at(b - 1)), qPrintable(QString::number(i)));
        QCOMPARE(adjusted.at(b), '\\');
    }
    QByteArray stripped = adjusted;
    // Removing the fillers must give back the input, so fillers are the only change.
    stripped.replace(char(29), QByteArray());
    QCOMPARE(stripped, text);
}

void TestCompression::delimiters()
{
    int count = 0;
    for (int c = 0; c < 256; ++c)
        count += IsBoundaryDelimiter(char(c)) ? 1 : 0;
    // 46 of the 256 byte values are delimiters.
    QCOMPARE(count, 46);
    // The listed punctuation, blank, filler byte 29, tab and line ends are delimiters; the loop
    // covers the array's bytes without the literal's terminating null.
    for (char c : QByteArray("()*,;<>[]^`{} \x1D\t\r\n"))
        QVERIFY(IsBoundaryDelimiter(c));
    for (char c : QByteArray("\\azAZ09'-_.:\"!?"))
        QVERIFY2(!IsBoundaryDelimiter(c), &c);
    // A byte above 127 is no delimiter either.
    QVERIFY(!IsBoundaryDelimiter(char(0xB9)));
}

QTEST_GUILESS_MAIN(TestCompression)
#include "tst_compression.moc"
