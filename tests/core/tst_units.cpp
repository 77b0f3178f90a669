// Twips, points and pixels: an inch is 1440 twips, 72 points and 96 document
// pixels. The expected values are stated, not computed.

#include "core/Units.h"

#include <QTest>

#include <type_traits>

using namespace units;

// The three are distinct types: one is never taken for another.
static_assert(!std::is_convertible_v<Twips, Points> && !std::is_convertible_v<Points, Twips>);
static_assert(!std::is_convertible_v<Twips, Pixels> && !std::is_convertible_v<Pixels, Twips>);
static_assert(!std::is_convertible_v<Points, Pixels> && !std::is_convertible_v<Pixels, Points>);
// Bare numbers do not convert implicitly either, so a value must be named by its unit, as
// Twips(300).
static_assert(!std::is_convertible_v<int, Twips> && !std::is_convertible_v<double, Pixels>);

// QTest pairs each foo_data slot with foo and runs foo once per row that foo_data adds.
class TestUnits : public QObject {
    Q_OBJECT
private slots:
    void twipsToPixels_data();
    void twipsToPixels();
    void pixelsToTwips_data();
    void pixelsToTwips();
    void pointsAndTwips_data();
    void pointsAndTwips();
    void pointsAndPixels_data();
    void pointsAndPixels();
    void columnOfPoints_data();
    void columnOfPoints();
    void pointsOfColumn_data();
    void pointsOfColumn();
    void arithmetic();
};

void TestUnits::twipsToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<double>("pixels");
    // An inch is 1440 twips or 96 pixels, so one pixel is 15 twips. A hanging indent of -300 twips
    // gives -20 px, and 3 twips gives 0.2 px; QCOMPARE compares doubles fuzzily.
    QTest::newRow("one pixel") << 15 << 1.0;
    QTest::newRow("an inch") << 1440 << 96.0;
    QTest::newRow("half an inch") << 720 << 48.0;
    QTest::newRow("a hanging indent") << -300 << -20.0;
    QTest::newRow("a tenth of a pixel") << 3 << 0.2;
    QTest::newRow("zero") << 0 << 0.0;
}

void TestUnits::twipsToPixels()
{
    QFETCH(int, twips);
    QFETCH(double, pixels);
    QCOMPARE(toPixels(Twips(twips)).value(), pixels);
}

void TestUnits::pixelsToTwips_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<int>("twips");
    QTest::newRow("one pixel") << 1.0 << 15;
    QTest::newRow("an inch") << 96.0 << 1440;
    // Each value is pixels × 15, then rounded to the nearest twip with halves going away from
    // zero. So 0.5 → 7.5 → 8, 0.4 → 6, 0.033 → 0.495 → 0, and 1/3 → 5.
    QTest::newRow("7.5 twips round up") << 0.5 << 8;
    QTest::newRow("-7.5 twips round away from zero") << -0.5 << -8;
    QTest::newRow("6 twips") << 0.4 << 6;
    QTest::newRow("just below half a twip") << 0.033 << 0;
    QTest::newRow("a third of a pixel") << 1 / 3.0 << 5;
    QTest::newRow("a start indent") << 40.0 << 600;
}

void TestUnits::pixelsToTwips()
{
    QFETCH(double, pixels);
    QFETCH(int, twips);
    QCOMPARE(toTwips(Pixels(pixels)).value(), twips);
}

void TestUnits::pointsAndTwips_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("points");
    // A point is 20 twips, and toPoints drops any remainder towards zero: 319 / 20 = 15.95 gives
    // 15, and -319 gives -15.
    QTest::addColumn<bool>("exact"); // twips is a whole number of points
    QTest::newRow("15 points") << 300 << 15 << true;
    QTest::newRow("-18 points") << -360 << -18 << true;
    QTest::newRow("zero") << 0 << 0 << true;
    QTest::newRow("a part of a point is cut") << 319 << 15 << false;
    QTest::newRow("towards zero when negative") << -319 << -15 << false;
    QTest::newRow("less than a point") << 19 << 0 << false;
}

void TestUnits::pointsAndTwips()
{
    QFETCH(int, twips);
    QFETCH(int, points);
    QFETCH(bool, exact);
    QCOMPARE(toPoints(Twips(twips)).value(), points);
    // The reverse conversion is checked only when nothing was cut off, since 15 points give back
    // 300, not 319.
    if (exact)
        QCOMPARE(toTwips(Points(points)).value(), twips);
}

void TestUnits::pointsAndPixels_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("pixels");
    // A point is 4/3 of a pixel. Every row is a multiple of 3 points, so the conversion back in
    // the test gives a whole number again.
    QTest::newRow("15 points") << 15 << 20.0;
    QTest::newRow("18 points") << 18 << 24.0;
    QTest::newRow("an inch") << 72 << 96.0;
    QTest::newRow("-3 points") << -3 << -4.0;
    QTest::newRow("zero") << 0 << 0.0;
}

void TestUnits::pointsAndPixels()
{
    QFETCH(int, points);
    QFETCH(double, pixels);
    QCOMPARE(toPixels(Points(points)).value(), pixels);
    QCOMPARE(toPoints(Pixels(pixels)).value(), points);
}

// The ruler's markers stand at whole pixels and read whole points, both cut
// towards zero.
void TestUnits::columnOfPoints_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("column");
    QTest::newRow("15 points") << 15 << 20;
    // wholePixels drops the fraction towards zero: 1 pt = 1.33 px gives 1, 2 pt = 2.67 px gives 2,
    // and -2 pt = -2.67 px gives -2.
    QTest::newRow("1 point, 1.33 px") << 1 << 1;
    QTest::newRow("2 points, 2.67 px") << 2 << 2;
    QTest::newRow("3 points") << 3 << 4;
    QTest::newRow("-2 points") << -2 << -2;
    QTest::newRow("-3 points") << -3 << -4;
}

void TestUnits::columnOfPoints()
{
    QFETCH(int, points);
    QFETCH(int, column);
    QCOMPARE(wholePixels(toPixels(Points(points))), column);
}

void TestUnits::pointsOfColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("points");
    // Pixels become points at 0.75 each and are cut towards zero: 41 px = 30.75 pt gives 30, and
    // -41 px gives -30.
    QTest::newRow("41 px, 30.75 pt") << 41 << 30;
    QTest::newRow("19 px, 14.25 pt") << 19 << 14;
    QTest::newRow("4 px") << 4 << 3;
    QTest::newRow("1 px, 0.75 pt") << 1 << 0;
    QTest::newRow("-41 px") << -41 << -30;
}

void TestUnits::pointsOfColumn()
{
    QFETCH(int, column);
    QFETCH(int, points);
    QCOMPARE(toPoints(Pixels(column)).value(), points);
}

void TestUnits::arithmetic()
{
    // 600 - 300 + 15 = 315; the sum keeps its unit, Twips.
    QCOMPARE(Twips(600) - Twips(300) + Twips(15), Twips(315));
    QCOMPARE(-Twips(300), Twips(-300));
    // Ordering compares the signed value, so a negative indent sorts before the
    // default-constructed value.
    QVERIFY(Twips(-1) < Twips());
    QVERIFY(Pixels(0.5) > Pixels(0.25));
    QCOMPARE(Points(), Points(0));
}

// Runs the tests under QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
