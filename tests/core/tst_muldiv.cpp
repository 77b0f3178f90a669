// MulDiv as the Windows API computes it: a 64-bit product, the quotient
// rounded to nearest with halves away from zero, -1 for a zero divisor or a
// result outside the int range.

#include "core/MulDiv.h"

#include <QTest>

class TestMulDiv : public QObject {
    Q_OBJECT
private slots:
    void mulDiv_data();
    void mulDiv();
};

// Each row is number, numerator, denominator and the expected result; the trailing comments give
// the exact quotient before rounding, for example 12 * 96 = 1152, and 1152 / 72 = 16.
void TestMulDiv::mulDiv_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("result");
    QTest::newRow("exact") << 50 << 6 << 4 << 75;
    QTest::newRow("12 pt at 96 dpi") << 12 << 96 << 72 << 16;
    QTest::newRow("below a half rounds down") << 14 << 13 << 8 << 23;  // 22.75
    QTest::newRow("above a half rounds up") << 5 << 1 << 3 << 2;       // 1.67
    QTest::newRow("a third rounds down") << 4 << 1 << 3 << 1;          // 1.33
    // 10 * 7 = 70 and 70 / 4 = 17.5; a half goes away from zero, to 18, and the same product
    // negated gives -18 in the next rows.
    QTest::newRow("a half rounds up") << 10 << 7 << 4 << 18;           // 17.5
    QTest::newRow("another half") << 7 << 1 << 2 << 4;                 // 3.5
    QTest::newRow("negative half away from zero") << -10 << 7 << 4 << -18;
    QTest::newRow("negative numerator") << 10 << -7 << 4 << -18;
    // A negative denominator alone flips the sign: 7 / -2 = -3.5, which rounds away from zero to
    // -4.
    QTest::newRow("negative denominator") << 7 << 1 << -2 << -4;
    QTest::newRow("two negatives") << -7 << -1 << 2 << 4;
    QTest::newRow("three negatives") << -10 << -7 << -4 << -18;
    QTest::newRow("zero number") << 0 << 5 << 3 << 0;
    // A zero divisor gives -1 whatever the number is: positive, zero or negative.
    QTest::newRow("zero divisor") << 1 << 1 << 0 << -1;
    QTest::newRow("all zero") << 0 << 0 << 0 << -1;
    QTest::newRow("negative over zero") << -5 << 3 << 0 << -1;
    // 2147483647 * 2 needs more than 32 bits, so this passes only if the product is formed in 64
    // bits before dividing.
    QTest::newRow("product beyond 32 bits") << 2147483647 << 2 << 2 << 2147483647;
    QTest::newRow("largest product") << 2147483647 << 2147483647 << 2147483647 << 2147483647;
    // 65536 * 65536 = 2^32, which wraps to 0 in 32-bit arithmetic.
    QTest::newRow("65536 squared") << 65536 << 65536 << 65536 << 65536;
    // 4294967294 does not fit in an int, so the result is -1, as for a zero divisor.
    QTest::newRow("result too large") << 2147483647 << 2 << 1 << -1;
    QTest::newRow("result too small") << -2147483647 << 2 << 1 << -1;
}

void TestMulDiv::mulDiv()
{
    QFETCH(int, number);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, result);
    QCOMPARE(MulDiv(number, numerator, denominator), result);
}

QTEST_GUILESS_MAIN(TestMulDiv)
#include "tst_muldiv.moc"
