// Fitting the designed main window onto screens of various sizes.

#include "app/WindowFit.h"

#include <QtTest>

class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
};

void TestWindowFit::fit_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("expected");
    const QRect design = Unit1::DesignGeometry;
    QTest::newRow("1024x768 fits: unchanged") << QSize(1024, 768) << design;
    QTest::newRow("exactly the right edge") << QSize(1020, 663) << design;
    QTest::newRow("800x600: full width at 0, height kept at 94")
        << QSize(800, 600) << QRect(0, 94, 800, 506);
    QTest::newRow("640x480: whole screen") << QSize(640, 480) << QRect(0, 0, 640, 480);
    QTest::newRow("1019 wide: moved left, not shrunk") << QSize(1019, 768) << QRect(1, 157, 1018, 506);
    QTest::newRow("height only too small") << QSize(1280, 600) << QRect(2, 94, 1018, 506);
    QTest::newRow("wide but low: never enlarged") << QSize(1920, 768) << design;
    QTest::newRow("1279x800: small, never enlarged") << QSize(1279, 800) << design;
    QTest::newRow("1280x799: small, never enlarged") << QSize(1280, 799) << design;
    // From 1280x800 on the window is at least 1200x720, at its designed
    // place when that fits, pulled up when it would stick out below.
    QTest::newRow("1280x800: 1200x720, pulled up") << QSize(1280, 800) << QRect(2, 80, 1200, 720);
    QTest::newRow("1920x1080: 1200x720 in place") << QSize(1920, 1080) << QRect(2, 157, 1200, 720);
    QTest::newRow("2560x1440: 1200x720 in place") << QSize(2560, 1440) << QRect(2, 157, 1200, 720);
}

void TestWindowFit::fit()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, expected);
    QCOMPARE(Unit1::FitWindowToScreen(Unit1::DesignGeometry, screen), expected);
}

QTEST_APPLESS_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
