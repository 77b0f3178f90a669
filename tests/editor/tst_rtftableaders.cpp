// Tab leaders and bar tabs drawn over a laid-out document: where the ink
// lands, measured on a rendered image.

#include "editor/rtf/RtfReader.h"
#include "editor/rtf/TabLeaderPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int Width = 700;

double px(int twips) { return twips / 15.0; }

// A document read from RTF, drawn with its leaders into an image.
struct Rendered {
    QTextDocument doc;
    QImage image;

    explicit Rendered(const QByteArray &body, const QColor &selected = Qt::black, int selectionEnd = 0)
    {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(12);
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        QTextCursor cursor(&doc);
        rtf::readRtf("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}\\f0\\fs24 "
                         + body + "}",
                     cursor);
        doc.setTextWidth(Width);
        image = QImage(Width, int(doc.size().height()) + 1, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        doc.drawContents(&painter);
        rtf::paintTabLeaders(painter, doc, QRectF(image.rect()), {Qt::black, selected, 0, selectionEnd});
    }

    // The share of pixel columns in [from, to) holding ink of the given
    // colour in the band of the block's first line.
    double inked(int block, double from, double to, QRgb color = qRgb(0, 0, 0)) const
    {
        const QTextBlock b = doc.findBlockByNumber(block);
        const QRectF rect = doc.documentLayout()->blockBoundingRect(b);
        const QTextLine line = b.layout()->lineAt(0);
        const int top = int(rect.top() + line.y()), bottom = int(rect.top() + line.y() + line.height());
        int columns = 0, withInk = 0;
        for (int x = int(std::ceil(from)); x < int(to) && x < image.width(); ++x, ++columns) {
            for (int y = top; y < bottom && y < image.height(); ++y) {
                // Glyphs are smoothed: a pixel well off white and nearer the
                // colour than white is ink.
                const QRgb p = image.pixel(x, y);
                const auto distance = [p](QRgb c) {
                    return qAbs(qRed(p) - qRed(c)) + qAbs(qGreen(p) - qGreen(c)) + qAbs(qBlue(p) - qBlue(c));
                };
                if (distance(qRgb(255, 255, 255)) > 90 && distance(color) < distance(qRgb(255, 255, 255))) {
                    ++withInk;
                    break;
                }
            }
        }
        return columns ? double(withInk) / columns : 0.0;
    }
};

} // namespace

class TestRtfTabLeaders : public QObject {
    Q_OBJECT
private slots:
    void signatureLines();
    void leaders_data();
    void leaders();
    void selectedLeader();
    void barTab();
};

// Dotted lines to a left stop and to a right stop at the column's edge,
// nothing on the way to the stop without a leader.
void TestRtfTabLeaders::signatureLines()
{
    const Rendered r("\\pard\\tldot\\tx3402\\tx5670\\tqr\\tldot\\tx9070\\tab\\tab\\tab\\par");
    QVERIFY2(r.inked(0, 2, px(3402) - 4) > 0.2, "no dots to the left stop");
    QCOMPARE(r.inked(0, px(3402) + 1, px(5670) - 1), 0.0);
    QVERIFY2(r.inked(0, px(5670) + 4, px(9070) - 4) > 0.2, "no dots to the right stop");
    QCOMPARE(r.inked(0, px(9070) + 1, Width), 0.0);
}

void TestRtfTabLeaders::leaders_data()
{
    QTest::addColumn<QByteArray>("leader");
    QTest::addColumn<double>("least");  // the share of columns inked at least
    QTest::addColumn<double>("most");
    QTest::newRow("none") << QByteArray("") << 0.0 << 0.0;
    QTest::newRow("dots") << QByteArray("\\tldot") << 0.2 << 0.8;
    QTest::newRow("middle dots") << QByteArray("\\tlmdot") << 0.2 << 0.8;
    QTest::newRow("hyphens") << QByteArray("\\tlhyph") << 0.3 << 1.0;
    QTest::newRow("equals signs") << QByteArray("\\tleq") << 0.3 << 1.0;
    QTest::newRow("line") << QByteArray("\\tlul") << 0.99 << 1.0;
    QTest::newRow("thick line") << QByteArray("\\tlth") << 0.99 << 1.0;
}

// Each leader fills the gap between the text and the text after the stop.
void TestRtfTabLeaders::leaders()
{
    QFETCH(QByteArray, leader);
    QFETCH(double, least);
    QFETCH(double, most);
    const Rendered r("\\pard\\li720" + leader + "\\tx4320 Nazwisko\\tab Kowalski\\par");
    const QTextLine line = r.doc.begin().layout()->lineAt(0);
    const double gapStart = line.cursorToX(8), gapEnd = line.cursorToX(9);
    QVERIFY(qAbs(gapEnd - px(4320)) < 0.1); // the stop counts from the column's edge
    const double share = r.inked(0, gapStart + 4, gapEnd - 4);
    QVERIFY2(share >= least && share <= most, qPrintable(QString::number(share)));
}

// Over the selection the leader takes the selected text's colour.
void TestRtfTabLeaders::selectedLeader()
{
    const Rendered r("\\pard\\tqr\\tldot\\tx5000 a\\tab b\\par", Qt::red, 3);
    QVERIFY(r.inked(0, 20, px(5000) - 20, qRgb(255, 0, 0)) > 0.2);
    QCOMPARE(r.inked(0, 20, px(5000) - 20), 0.0);
}

// A bar tab is a line at its position through the paragraph, and no stop.
void TestRtfTabLeaders::barTab()
{
    const Rendered r("\\pard\\tb3000\\tx4500 a\\tab b\\par");
    QCOMPARE(r.inked(0, px(3000), px(3000) + 1), 1.0);
    QCOMPARE(r.inked(0, px(3000) + 2, px(4500) - 2), 0.0);
    const QTextLine line = r.doc.begin().layout()->lineAt(0);
    QVERIFY(qAbs(line.cursorToX(2) - px(4500)) < 0.1);
}

QTEST_MAIN(TestRtfTabLeaders)
#include "tst_rtftableaders.moc"
