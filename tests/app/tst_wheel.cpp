// The mouse wheel moves a list one row per notch, like the arrow keys.

#include "app/WheelToArrows.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

// Checks that the WheelToArrows filter, installed on the whole application, turns a vertical wheel
// turn over a list into a one-row move of the current item. Each case starts from a fresh 50-row
// list on row 10 and sends a synthetic wheel event to the list's viewport through turn(). The sign
// of the vertical delta sets the direction.
class TestWheel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void notchMovesOneRow_data();
    void notchMovesOneRow();
    void sidewaysWheelIsNotAnArrow();

private:
    void turn(QPoint delta, Qt::ScrollPhase phase = Qt::NoScrollPhase);
    WheelToArrows *m_filter = nullptr;
    QListWidget *m_list = nullptr;
};

void TestWheel::init()
{
    m_filter = new WheelToArrows;
    // Installed on qApp, the filter sees the wheel event before the list handles it.
    qApp->installEventFilter(m_filter);
    m_list = new QListWidget;
    for (int i = 0; i < 50; ++i)
        m_list->addItem(QStringLiteral("Wycinek %1").arg(i));
    // 50 rows do not fit in 120 pixels, so the list can scroll, and a real wheel scroll would show
    // in the scroll bar.
    m_list->resize(200, 120);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    m_list->setCurrentRow(10);
}

void TestWheel::cleanup()
{
    delete m_list;
    delete m_filter;
}

void TestWheel::turn(QPoint delta, Qt::ScrollPhase phase)
{
    QWidget *target = m_list->viewport();
    const QPointF pos(20, 20);
    // The notch goes in the angle delta, and the pixel delta stays empty; the last argument says
    // the delta is not inverted.
    QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), delta, Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(target, &wheel);
}

void TestWheel::notchMovesOneRow_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("row");
    QTest::newRow("away from the user: up") << 120 << 9;
    QTest::newRow("towards the user: down") << -120 << 11;
    // 15 is an eighth of a notch, yet it still moves a whole row, so the step does not depend on
    // the delta's size.
    QTest::newRow("a fine step is still one row") << 15 << 9;
    QTest::newRow("zero counts as down") << 0 << 11;
}

void TestWheel::notchMovesOneRow()
{
    QFETCH(int, delta);
    QFETCH(int, row);
    const int scroll = m_list->verticalScrollBar()->value();
    turn(QPoint(0, delta));
    QCOMPARE(m_list->currentRow(), row);
    // Nothing scrolled by the wheel itself: the selection moved, as with a key.
    if (delta != 0)
        QVERIFY(qAbs(m_list->verticalScrollBar()->value() - scroll) <= 1);
    turn(QPoint(0, delta));
    // A second equal turn moves one more row the same way: from 9 to 8 going up, from 11 to 12
    // going down.
    QCOMPARE(m_list->currentRow(), row + (row - 10));
}

void TestWheel::sidewaysWheelIsNotAnArrow()
{
    turn(QPoint(120, 0));
    QCOMPARE(m_list->currentRow(), 10);
    // A zero delta without a phase counts as down, but a zero delta marked as the start of a
    // scroll gesture moves nothing.
    turn(QPoint(0, 0), Qt::ScrollBegin);
    QCOMPARE(m_list->currentRow(), 10);
}

QTEST_MAIN(TestWheel)
#include "tst_wheel.moc"
