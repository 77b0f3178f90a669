// The CP1250 boundary: every byte survives, Polish letters land on the right
// bytes, and characters the code page lacks are refused, never turned into '?'.

#include "store/Cp1250.h"
#include "store/Failure.h"

#include <QTest>

// Checks the CP1250 conversion functions from both sides. fromCp1250 must give one character per
// byte for all 256 bytes, and toCp1250 and toCp1250Strict must turn those characters back into the
// same bytes. Data rows pin given characters to given bytes in both directions. A character
// without a byte must clear toCp1250's ok flag, make isCp1250Encodable false and make
// toCp1250Strict throw StoreError whose text names that code point. Each _data slot feeds the slot
// of the same name without the suffix.
class TestCp1250 : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void knownCharacters_data();
    void knownCharacters();
    void unencodable_data();
    void unencodable();
    void strictMessageNamesTheCharacter_data();
    void strictMessageNamesTheCharacter();
    void errorDoesNotLeakIntoNextCall();
    void emptyText();
};

void TestCp1250::everyByteRoundTrips()
{
    // Leaving the array uninitialized is harmless because the loop writes all 256 positions before
    // any is read.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = fromCp1250(all);
    // One character per byte: a byte that expanded to two characters or was dropped would change
    // the length from 256.
    QCOMPARE(text.size(), 256);
    // Starts false, so the check below passes only if toCp1250 sets the flag to true.
    bool ok = false;
    QCOMPARE(toCp1250(text, &ok), all);
    QVERIFY(ok);
    QCOMPARE(toCp1250Strict(text), all);
    // Byte by byte too, so that no byte depends on its neighbours.
    for (int i = 0; i < 256; ++i) {
        const QByteArray one(1, char(i));
        QCOMPARE(toCp1250(fromCp1250(one)), one);
    }
}

void TestCp1250::knownCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("section sign") << QStringLiteral("§") << QByteArray("\xA7");
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("small Polish letters") << QStringLiteral("ąćęłńóśźż")
                                          << QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    QTest::newRow("capital Polish letters") << QStringLiteral("ĄĆĘŁŃÓŚŹŻ")
                                            << QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    QTest::newRow("typographic quotes") << QStringLiteral("„”") << QByteArray("\x84\x94");
    QTest::newRow("dot above, the byte FF") << QStringLiteral("˙") << QByteArray("\xFF");
    QTest::newRow("ASCII") << QStringLiteral("Abc 123\r\n") << QByteArray("Abc 123\r\n");
}

void TestCp1250::knownCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    bool ok = false;
    QCOMPARE(toCp1250(text, &ok), bytes);
    QVERIFY(ok);
    QCOMPARE(fromCp1250(bytes), text);
}

void TestCp1250::unencodable_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("snowman") << QStringLiteral("a☃b");
    // Byte FF decodes to the dot above, as the row for it shows, so U+00FF is not its own byte and
    // must be refused.
    QTest::newRow("y with diaeresis, the list key separator") << QString(QChar(0x00FF));
    QTest::newRow("Cyrillic") << QStringLiteral("Ж");
    // The emoji is two UTF-16 units, and the pair as a whole must be refused.
    QTest::newRow("emoji outside the basic plane") << QStringLiteral("x😀");
    // An unpaired high surrogate is not a valid character on its own, so it must be refused rather
    // than encoded by itself.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
}

void TestCp1250::unencodable()
{
    QFETCH(QString, text);
    // Starts true, so the test passes only if the failing call clears the flag.
    bool ok = true;
    toCp1250(text, &ok);
    QVERIFY(!ok);
    QVERIFY(!isCp1250Encodable(text));
    QVERIFY_THROWS_EXCEPTION(StoreError, toCp1250Strict(text));
}

void TestCp1250::strictMessageNamesTheCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("snowman") << QStringLiteral("Zażółć ☃") << QStringLiteral("„☃” (U+2603)");
    // Only the first unencodable character is required in the message; the check uses contains, so
    // the message may name more.
    QTest::newRow("first of several") << QStringLiteral("ЖЯ") << QStringLiteral("„Ж” (U+0416)");
    // The expected U+1F600 requires the surrogate pair to be named as one code point, not as one
    // of its halves.
    QTest::newRow("a whole code point") << QStringLiteral("ok 😀") << QStringLiteral("„😀” (U+1F600)");
}

void TestCp1250::strictMessageNamesTheCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    try {
        toCp1250Strict(text);
        QFAIL("no error for a character without a CP1250 byte");
    } catch (const StoreError &e) {
        QVERIFY2(e.text().contains(named), qPrintable(e.text()));
    }
}

void TestCp1250::errorDoesNotLeakIntoNextCall()
{
    bool ok = true;
    toCp1250(QStringLiteral("☃"), &ok);
    QVERIFY(!ok);
    // The flag left false by the failed call must be set back to true, so it reflects only the
    // call it was passed to.
    QCOMPARE(toCp1250(QStringLiteral("ż"), &ok), QByteArray("\xBF"));
    QVERIFY(ok);
    QVERIFY(isCp1250Encodable(QStringLiteral("§ 1")));
}

void TestCp1250::emptyText()
{
    bool ok = false;
    // A null QString encodes to no bytes and still counts as success.
    QVERIFY(toCp1250(QString(), &ok).isEmpty());
    QVERIFY(ok);
    QVERIFY(fromCp1250(QByteArray()).isEmpty());
}

QTEST_GUILESS_MAIN(TestCp1250)
#include "tst_cp1250.moc"
