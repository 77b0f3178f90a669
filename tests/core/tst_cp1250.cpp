// The one CP1250 table: the bytes of Polish letters and of the bytes the code
// page leaves undefined, and what becomes of characters it has no byte for.
// The store's rules on top of it (refusing such characters) are tested with
// the store.

#include "core/Cp1250.h"

#include <QTest>

class TestCp1250Table : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bytes_data();
    void bytes();
    void withoutByte_data();
    void withoutByte();
};

void TestCp1250Table::initTestCase()
{
    QVERIFY2(cp1250::available(), "Qt converts no windows-1250 here");
}

void TestCp1250Table::bytes_data()
{
    QTest::addColumn<uint>("byte");
    QTest::addColumn<uint>("character");
    QTest::newRow("section sign") << 0xA7u << 0xA7u;
    QTest::newRow("a ogonek") << 0xB9u << 0x105u;
    QTest::newRow("l stroke") << 0xB3u << 0x142u;
    QTest::newRow("s acute") << 0x9Cu << 0x15Bu;
    QTest::newRow("z dot") << 0xBFu << 0x17Cu;
    QTest::newRow("capital Z acute") << 0x8Fu << 0x179u;
    QTest::newRow("euro") << 0x80u << 0x20ACu;
    QTest::newRow("low double quote") << 0x84u << 0x201Eu;
    QTest::newRow("dot above") << 0xFFu << 0x2D9u;
    QTest::newRow("undefined 81") << 0x81u << 0x81u;
    QTest::newRow("undefined 98") << 0x98u << 0x98u;
    QTest::newRow("ASCII") << 0x41u << 0x41u;
    QTest::newRow("NUL") << 0x00u << 0x00u;
}

void TestCp1250Table::bytes()
{
    QFETCH(uint, byte);
    QFETCH(uint, character);
    QCOMPARE(uint(cp1250::toChar(uchar(byte)).unicode()), character);
    QCOMPARE(uint(cp1250::toByte(char16_t(character))), byte);
    const QByteArray one(1, char(byte));
    QCOMPARE(cp1250::decode(one), QString(QChar(char16_t(character))));
    bool ok = false;
    QCOMPARE(cp1250::encode(QString(QChar(char16_t(character))), &ok), one);
    QVERIFY(ok);
}

// Each character without a byte is one 0x1A, a surrogate pair included.
void TestCp1250Table::withoutByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("first");
    QTest::newRow("snowman") << QStringLiteral("a☃b") << QByteArray("a\x1A" "b") << 0x2603u;
    QTest::newRow("Cyrillic") << QStringLiteral("Дом") << QByteArray("\x1A\x1A\x1A") << 0x414u;
    QTest::newRow("emoji, a surrogate pair") << QString::fromUcs4(U"x\U0001F600y") << QByteArray("x\x1Ay")
                                             << 0x1F600u;
    QTest::newRow("zero-width space") << QStringLiteral("a\u200Bb") << QByteArray("a\x1A" "b") << 0x200Bu;
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("\x1Ax") << 0xD800u;
}

void TestCp1250Table::withoutByte()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(uint, first);
    bool ok = true;
    QCOMPARE(cp1250::encode(text, &ok), bytes);
    QVERIFY(!ok);
    QCOMPARE(uint(cp1250::firstUnencodable(text)), first);
    QCOMPARE(uint(cp1250::firstUnencodable(QStringLiteral("Zażółć § 1 €"))), 0u);
}

QTEST_GUILESS_MAIN(TestCp1250Table)
#include "tst_cp1250.moc"
