// The ruler strip: its pictures, where the markers stand, and what dragging
// them with the mouse does to the paragraphs' indents. Mouse events travel
// through the window as a user's would, so the mouse capture of a drag is
// real: moves far outside a marker still reach it.

#define QTEST_QPA_MOUSE_HANDLING

#include "editor/FormatActions.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "editor/Ruler.h"
#include "editor/RulerMarker.h"

#include <QLabel>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {

// A paragraph's indents as the editor keeps them: twips.
struct Twips {
    int first, left, right;
    bool operator==(const Twips &) const = default;
};

char *toString(const Twips &t)
{
    return QTest::toString(QStringLiteral("F %1 L %2 R %3").arg(t.first).arg(t.left).arg(t.right));
}

Twips twipsOf(const RichEdit &editor, int line)
{
    const QTextBlockFormat f = editor.document()->findBlockByNumber(line).blockFormat();
    const auto twips = [](double px) { return int(std::lround(px * 15)); }; // 15 twips a pixel
    return {twips(f.leftMargin() + f.textIndent()), twips(-f.textIndent()), twips(f.rightMargin())};
}

} // namespace

class TestRuler : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scalePicture();
    void markerPictures();
    void startIndents();
    void firstLineMarkerPastBothEnds();
    void leftMarkerCarriesFirstLine();
    void leftMarkerAloneOnceFirstLineAtEdge();
    void rightMarkerInTensOfPoints();
    void rightButtonDragsFirstLineOnly_data();
    void rightButtonDragsFirstLineOnly();
    void releaseSnapsToTheEditorsIndent();
    void dragChangesEverySelectedParagraph();
    void oneDragIsOneUndoStep();
    void readOnlyDocumentIsNotDragged();
    void markersFollowTheCaret();
    void rightMarkerFollowsTheEditorsWidth();

private:
    int W() const { return m_editor->clientWidth(); }
    // Presses on the marker's centre, moves to each strip column and releases
    // at the last one.
    void drag(RulerMarker *marker, Qt::MouseButton button, const QList<int> &columns);
    void press(RulerMarker *marker, Qt::MouseButton button);
    void moveTo(RulerMarker *marker, int column);
    void release(RulerMarker *marker, Qt::MouseButton button, int column);

    QWidget *m_window = nullptr;
    RichEdit *m_editor = nullptr;
    Ruler *m_ruler = nullptr;
};

void TestRuler::init()
{
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_editor = new RichEdit;
    m_ruler = new Ruler(m_editor);
    layout->addWidget(m_ruler);
    layout->addWidget(m_editor, 1);
    m_window->resize(600, 300);
    m_ruler->SetStartIndents();
    // Typed text keeps the start paragraph's indents in every paragraph.
    m_editor->replaceSelection(QStringLiteral("pierwszy akapit\ndrugi akapit\ntrzeci akapit"));
    m_editor->setSelection(0, 0);
    m_editor->document()->clearUndoRedoStacks();
    m_editor->setModified(false);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_ruler->PlaceMarkers();
}

void TestRuler::cleanup()
{
    delete m_window;
}

void TestRuler::press(RulerMarker *marker, Qt::MouseButton button)
{
    QTest::mousePress(marker, button, {}, QPoint(4, 4));
}

void TestRuler::moveTo(RulerMarker *marker, int column)
{
    // Given to the strip: the drag's capture takes it to the marker.
    QTest::mouseMove(m_ruler, QPoint(column, marker->y() + 4));
}

void TestRuler::release(RulerMarker *marker, Qt::MouseButton button, int column)
{
    QTest::mouseRelease(m_ruler, button, {}, QPoint(column, marker->y() + 4));
}

void TestRuler::drag(RulerMarker *marker, Qt::MouseButton button, const QList<int> &columns)
{
    press(marker, button);
    for (int column : columns)
        moveTo(marker, column);
    release(marker, button, columns.isEmpty() ? marker->x() + 4 : columns.last());
}

// Grey ticks every 20 points (26.67 px) in rows 1 to 4 on white.
void TestRuler::scalePicture()
{
    const QImage scale = Ruler::ScalePicture(100).toImage();
    QCOMPARE(scale.size(), QSize(100, 7));
    const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255);
    for (int x : {0, 27, 53, 80}) {
        QCOMPARE(scale.pixel(x, 0), white);
        for (int y = 1; y <= 4; ++y)
            QCOMPARE(scale.pixel(x, y), grey);
        QCOMPARE(scale.pixel(x, 5), white);
    }
    for (int x : {1, 26, 28, 52, 54, 99})
        QCOMPARE(scale.pixel(x, 2), white);

    auto *label = m_ruler->findChild<QLabel *>(QStringLiteral("Ruler"));
    QVERIFY(label);
    QCOMPARE(label->geometry().top(), 4);
    QCOMPARE(label->height(), 7);
    QCOMPARE(m_ruler->height(), 18);
}

void TestRuler::markerPictures()
{
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), grey = qRgb(192, 192, 192);
    const QImage down = RulerMarker::Picture(RulerMarker::Point::Down).toImage();
    const QImage up = RulerMarker::Picture(RulerMarker::Point::Up).toImage();
    QCOMPARE(down.size(), QSize(9, 8));
    QCOMPARE(up.size(), QSize(9, 8));
    // Full width at the flat side, one pixel at the point.
    for (int x = 0; x < 9; ++x) {
        QCOMPARE(down.pixel(x, 0), black);
        QCOMPARE(up.pixel(x, 7), black);
        QCOMPARE(qAlpha(down.pixel(x, 7)), x == 4 ? 255 : 0);
        QCOMPARE(qAlpha(up.pixel(x, 0)), x == 4 ? 255 : 0);
    }
    QCOMPARE(down.pixel(1, 1), white);   // highlight, upper left inside
    QCOMPARE(down.pixel(5, 2), grey);    // fill
    QCOMPARE(up.pixel(3, 3), grey);
    QCOMPARE(qAlpha(down.pixel(0, 5)), 0); // beside the point: transparent
    QCOMPARE(qAlpha(up.pixel(8, 2)), 0);

    QCOMPARE(m_ruler->PoczAkap()->toolTip(), QStringLiteral("Wcięcie początku akapitu"));
    QCOMPARE(m_ruler->LMarg()->toolTip(), QStringLiteral("Lewe wcięcie akapitu"));
    QCOMPARE(m_ruler->PMarg()->toolTip(), QStringLiteral("Prawe wcięcie akapitu"));
    QCOMPARE(m_ruler->PMarg()->accessibleName(), m_ruler->PMarg()->toolTip());
    QCOMPARE(m_ruler->PoczAkap()->y(), 0);
    QCOMPARE(m_ruler->LMarg()->y(), 7);
    QCOMPARE(m_ruler->PMarg()->y(), 7);
}

// The start values 15, 15, 15 put the markers at 22, 42 and W - 34; setting
// them is no edit of the user's.
void TestRuler::startIndents()
{
    RichEdit editor;
    Ruler ruler(&editor);
    ruler.SetStartIndents();
    QCOMPARE(twipsOf(editor, 0), (Twips{300, 300, 300}));
    QCOMPARE(ruler.PoczAkap()->x(), 22);
    QCOMPARE(ruler.LMarg()->x(), 42);
    QCOMPARE(ruler.PMarg()->x(), editor.clientWidth() - 34);
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.document()->isUndoAvailable());

    QCOMPARE(m_ruler->PMarg()->x(), W() - 34);
}

// Past the left end the marker stops at 0 and F is 0; past the right end it
// stops at W. The following lines stay where the left marker shows them.
void TestRuler::firstLineMarkerPastBothEnds()
{
    m_editor->setReadOnly(false);
    RulerMarker *first = m_ruler->PoczAkap();
    press(first, Qt::LeftButton);
    moveTo(first, -50);
    QCOMPARE(first->x(), 0);
    // F = Trunc(-1 / k) = 0; L = Trunc(41 / k) - 0 = 30.
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{0, 600, 300}));
    moveTo(first, W() + 200);
    QCOMPARE(first->x(), W());
    const int f = (W() - 1) * 3 / 4;
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{f * 20, (30 - f) * 20, 300}));
    release(first, Qt::LeftButton, W() + 200);
    QCOMPARE(first->x(), f * 4 / 3 + 2);
    QCOMPARE(m_ruler->LMarg()->x(), 42);
}

// Moving the left marker moves the first-line marker by as much, and while
// the first line is away from the left edge L does not change.
void TestRuler::leftMarkerCarriesFirstLine()
{
    m_editor->setReadOnly(false);
    RulerMarker *left = m_ruler->LMarg();
    press(left, Qt::LeftButton);
    moveTo(left, 42 + 4 + 30); // 30 px to the right
    QCOMPARE(left->x(), 72);
    QCOMPARE(m_ruler->PoczAkap()->x(), 52);
    // F = Trunc(51 / k) = 38; L stays 15.
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{760, 300, 300}));
    moveTo(left, 72 + 4 - 10);
    // F = Trunc(41 / k) = 30.
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{600, 300, 300}));
    // Past the right end: the marker stops at W and L stays.
    moveTo(left, W() + 300);
    QCOMPARE(left->x(), W());
    QCOMPARE(twipsOf(*m_editor, 0).left, 300);
    release(left, Qt::LeftButton, W() + 300);
    const Twips after = twipsOf(*m_editor, 0);
    QCOMPARE(left->x(), (after.first + after.left) / 20 * 4 / 3 + 2);
    QCOMPARE(m_ruler->PoczAkap()->x(), after.first / 20 * 4 / 3 + 2);
}

// Once the first line stands at the left edge, the left marker moves alone
// and L follows it; moving right carries the first line again, with L kept;
// past the left end L is 0.
void TestRuler::leftMarkerAloneOnceFirstLineAtEdge()
{
    m_editor->setReadOnly(false);
    RulerMarker *left = m_ruler->LMarg();
    press(left, Qt::LeftButton);
    moveTo(left, 42 + 4 - 30); // the first line to 22 - 30, stopped at 0
    QCOMPARE(m_ruler->PoczAkap()->x(), 0);
    QCOMPARE(left->x(), 12);
    // f = 0, so L = Trunc(11 / k) - 0 = 8.
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{0, 160, 300}));
    moveTo(left, 12 + 4 - 5);
    QCOMPARE(left->x(), 7);
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{0, 80, 300}));
    moveTo(left, 7 + 4 + 20);
    QCOMPARE(m_ruler->PoczAkap()->x(), 20);
    QCOMPARE(left->x(), 27);
    // F = Trunc(19 / k) = 14.
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{280, 80, 300}));
    moveTo(left, -100);
    QCOMPARE(left->x(), 0);
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{0, 0, 300}));
    release(left, Qt::LeftButton, -100);
    QCOMPARE(left->x(), 2);
    QCOMPARE(m_ruler->PoczAkap()->x(), 2);
}

void TestRuler::rightMarkerInTensOfPoints()
{
    m_editor->setReadOnly(false);
    RulerMarker *right = m_ruler->PMarg();
    const int wo = m_editor->outerWidth();
    press(right, Qt::LeftButton);
    for (int column = W() + 50; column > -100; column -= 37) {
        moveTo(right, column);
        const int r = qBound(0, column - 4, W());
        QCOMPARE(right->x(), r);
        const int expected = ((((wo - r + 2) * 3 / 4) - 12 + 5) / 10) * 10;
        const Twips t = twipsOf(*m_editor, 0);
        QCOMPARE(t.right, expected * 20);
        QCOMPARE(t.right % 200, 0);
    }
    QCOMPARE(right->x(), 0);
    release(right, Qt::LeftButton, -100);
    QCOMPARE(right->x(), (W() - 6) - (twipsOf(*m_editor, 0).right / 20 + 6) * 4 / 3);
    QCOMPARE(twipsOf(*m_editor, 0).first, 300);
    QCOMPARE(twipsOf(*m_editor, 0).left, 300);
}

void TestRuler::rightButtonDragsFirstLineOnly_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("drags");
    QTest::newRow("first line") << "PoczAkap" << true;
    QTest::newRow("left") << "LMarg" << false;
    QTest::newRow("right") << "PMarg" << false;
}

void TestRuler::rightButtonDragsFirstLineOnly()
{
    QFETCH(QString, marker);
    QFETCH(bool, drags);
    m_editor->setReadOnly(false);
    auto *m = m_ruler->findChild<RulerMarker *>(marker);
    QVERIFY(m);
    const int start = m->x();
    const Twips before = twipsOf(*m_editor, 0);
    press(m, Qt::RightButton);
    moveTo(m, start + 4 - 15);
    QCOMPARE(m->x() != start, drags);
    QCOMPARE(twipsOf(*m_editor, 0) != before, drags);
    release(m, Qt::RightButton, start + 4 - 15);
}

// During a drag the marker stands where the mouse put it; on release it
// jumps to where the indent the editor took puts it.
void TestRuler::releaseSnapsToTheEditorsIndent()
{
    m_editor->setReadOnly(false);
    RulerMarker *first = m_ruler->PoczAkap();
    press(first, Qt::LeftButton);
    moveTo(first, 22 + 4 + 7); // to 29: F = Trunc(28 / k) = 21
    QCOMPARE(first->x(), 29);
    QCOMPARE(twipsOf(*m_editor, 0).first, 420);
    release(first, Qt::LeftButton, 22 + 4 + 7);
    QCOMPARE(first->x(), 21 * 4 / 3 + 2); // 30

    // A release in the editor places the left markers as well.
    first->move(5, first->y());
    QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(first->x(), m_editor->firstIndent() * 4 / 3 + 2);
}

void TestRuler::dragChangesEverySelectedParagraph()
{
    m_editor->setReadOnly(false);
    m_editor->setSelection(3, m_editor->lineIndex(1) + 2 - 3); // lines 0 and 1
    drag(m_ruler->PoczAkap(), Qt::LeftButton, {-20});
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{0, 600, 300}));
    QCOMPARE(twipsOf(*m_editor, 1), (Twips{0, 600, 300}));
    QCOMPARE(twipsOf(*m_editor, 2), (Twips{300, 300, 300}));
}

void TestRuler::oneDragIsOneUndoStep()
{
    m_editor->setReadOnly(false);
    m_editor->document()->clearUndoRedoStacks();
    m_editor->setModified(false);
    drag(m_ruler->LMarg(), Qt::LeftButton, {50, 60, 70, 80, 10, -5});
    QVERIFY(twipsOf(*m_editor, 0) != (Twips{300, 300, 300}));
    QVERIFY(m_editor->isModified());
    m_editor->undo();
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{300, 300, 300}));
    QVERIFY(!m_editor->document()->isUndoAvailable());

    // A press and release without a move changes nothing.
    drag(m_ruler->PMarg(), Qt::LeftButton, {});
    QVERIFY(!m_editor->document()->isUndoAvailable());
}

// A document shown read-only (freshly composed) keeps its indents.
void TestRuler::readOnlyDocumentIsNotDragged()
{
    m_editor->setReadOnly(true);
    for (RulerMarker *m : {m_ruler->PoczAkap(), m_ruler->LMarg(), m_ruler->PMarg()}) {
        const int start = m->x();
        press(m, Qt::LeftButton);
        moveTo(m, start + 40);
        QCOMPARE(m->x(), start);
        release(m, Qt::LeftButton, start + 40);
    }
    QCOMPARE(twipsOf(*m_editor, 0), (Twips{300, 300, 300}));
    QVERIFY(!m_editor->isModified());
}

// A key release in the editor places the markers for the caret's paragraph.
void TestRuler::markersFollowTheCaret()
{
    FormatToolBar bar;
    FormatActions actions(&bar, m_editor);
    actions.Connect();
    actions.setRuler(m_ruler);
    m_editor->setSelection(m_editor->lineIndex(2), 0);
    m_editor->setFirstIndent(0);
    m_editor->setLeftIndent(-9); // a hanging first line
    m_editor->setRightIndent(30);
    QTest::keyRelease(m_editor, Qt::Key_Down);
    QCOMPARE(m_ruler->PoczAkap()->x(), 2);
    QCOMPARE(m_ruler->LMarg()->x(), -12 + 2);
    QCOMPARE(m_ruler->PMarg()->x(), (W() - 6) - 48);
    m_editor->setSelection(0, 0);
    QTest::keyRelease(m_editor, Qt::Key_Up);
    QCOMPARE(m_ruler->PoczAkap()->x(), 22);
    QCOMPARE(m_ruler->LMarg()->x(), 42);
}

void TestRuler::rightMarkerFollowsTheEditorsWidth()
{
    m_window->resize(500, 300);
    QTRY_COMPARE(m_ruler->PMarg()->x(), W() - 34);
    QVERIFY(W() < 500);
}

QTEST_MAIN(TestRuler)
#include "tst_ruler.moc"
