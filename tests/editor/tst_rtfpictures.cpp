// Pictures past the bounds: each picture's pixels and a document's decoded
// pictures together. A picture past either is never decoded, a frame with its
// size stands in its place, and the writer gives the picture back unchanged.
// The total holds across every read into one document, as a composition
// appends its snippets.

#include "PictureFixtures.h"

#include "editor/RichEdit.h"
#include "editor/rtf/PlainTextExport.h"
#include "editor/rtf/RtfPicture.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfWriter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

using namespace picturefixtures;

namespace {

// Each picture of the document in order: "picture WxH" when it was decoded
// (the size of its resource), "frame WxH" when a frame stands for a picture
// of that size.
QStringList shown(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QSize resource =
                doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>().size();
            for (int i = 0; i < it.fragment().length(); ++i) {
                if (const auto original = rtf::originalPicture(image))
                    out << QStringLiteral("frame %1x%2").arg(original->size.width()).arg(original->size.height());
                else
                    out << QStringLiteral("picture %1x%2").arg(resource.width()).arg(resource.height());
            }
        }
    }
    return out;
}

// The largest picture resource the document holds, in pixels.
qint64 largestResource(const QTextDocument &doc)
{
    qint64 largest = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QImage image = doc.resource(QTextDocument::ImageResource,
                                                  QUrl(it.fragment().charFormat().toImageFormat().name()))
                                         .value<QImage>();
                largest = std::max(largest, qint64(image.width()) * image.height());
            }
    return largest;
}

void read(QTextDocument &doc, const QByteArray &rtfText, const rtf::ReadOptions &options = {})
{
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    const rtf::ReadResult result = rtf::readRtf(rtfText, cursor, options);
    QVERIFY2(result.ok, qPrintable(result.error));
}

// An RGB picture of that size decodes to 4 bytes a pixel.
constexpr qint64 Rgb100 = 100 * 100 * 4;

} // namespace

class TestRtfPictures : public QObject {
    Q_OBJECT
private slots:
    void bounds_data();
    void bounds();
    void hostileSnippetIsNeverDecoded();
    void oneBudgetPerDocument();
    void framesGiveThePictureBack();
    void textReadersReadNoPicture();
};

void TestRtfPictures::bounds_data()
{
    QTest::addColumn<qint64>("pixelsEach");
    QTest::addColumn<qint64>("bytesTogether");
    QTest::addColumn<QList<QSize>>("pictures"); // each one of its own, unless the same size follows "again"
    QTest::addColumn<bool>("samePicture");
    QTest::addColumn<QStringList>("expected");

    const qint64 lots = rtf::MaxPictureBytes;
    QTest::newRow("at the pixel bound") << qint64(10000) << lots << QList<QSize>{{100, 100}} << false
                                        << QStringList{"picture 100x100"};
    QTest::newRow("a row past the pixel bound")
        << qint64(10000) << lots << QList<QSize>{{100, 101}, {100, 100}} << false
        << QStringList{"frame 100x101", "picture 100x100"};
    QTest::newRow("at the total") << qint64(10000) << 3 * Rgb100 << QList<QSize>(3, {100, 100}) << false
                                  << QStringList(3, "picture 100x100");
    QTest::newRow("past the total") << qint64(10000) << 3 * Rgb100 << QList<QSize>(5, {100, 100}) << false
                                    << (QStringList(3, "picture 100x100") << "frame 100x100"
                                                                          << "frame 100x100");
    QTest::newRow("a smaller picture still fits after a larger one is left out")
        << qint64(100000) << Rgb100 + 10 << QList<QSize>{{101, 100}, {100, 100}} << false
        << QStringList{"frame 101x100", "picture 100x100"};
    QTest::newRow("one picture shown again takes nothing more")
        << qint64(10000) << Rgb100 << QList<QSize>(4, {100, 100}) << true << QStringList(4, "picture 100x100");
}

void TestRtfPictures::bounds()
{
    QFETCH(qint64, pixelsEach);
    QFETCH(qint64, bytesTogether);
    QFETCH(QList<QSize>, pictures);
    QFETCH(bool, samePicture);
    QFETCH(QStringList, expected);

    QList<QByteArray> groups;
    for (int i = 0; i < pictures.size(); ++i) {
        const QSize size = pictures.at(i);
        groups << PictGroup(BlackPng(size.width(), size.height(), samePicture ? 0 : i), size.width(), size.height());
    }
    QTextDocument doc;
    rtf::PictureBudget::of(doc).setLimits({pixelsEach, bytesTogether});
    read(doc, RtfWithPictures(groups));
    QCOMPARE(shown(doc), expected);
    QVERIFY(rtf::PictureBudget::of(doc).used() <= bytesTogether);
    QCOMPARE(rtf::toPlainText(doc).remove(QChar::ObjectReplacementCharacter).trimmed(),
             QStringLiteral("Przed obrazami\n\nPo obrazach"));
}

// A 113 KB snippet of 40 pictures of 5600×5600 pixels (125 MB each when
// decoded) took a desk past 4 GB. Under the program's own bounds none of
// them is decoded: the document holds frames only.
void TestRtfPictures::hostileSnippetIsNeverDecoded()
{
    QTextDocument doc;
    read(doc, RtfWithBlackPictures(5600, 5600, 40));
    QCOMPARE(shown(doc), QStringList(40, "frame 5600x5600"));
    QVERIFY2(largestResource(doc) < 100000, "only frames are in the document");
    QCOMPARE(rtf::PictureBudget::of(doc).used(), 0);
    QCOMPARE(rtf::skippedPictureText(QSize(5600, 5600)), QStringLiteral("obraz pominięty: 5600×5600"));
}

// A composition appends snippet after snippet to one document: their
// pictures share its total. Another document, or the same one cleared,
// starts again.
void TestRtfPictures::oneBudgetPerDocument()
{
    const rtf::PictureLimits limits{10000, 2 * Rgb100};
    const auto snippet = [](int serial) { return RtfWithPictures({PictGroup(BlackPng(100, 100, serial), 100, 100)}); };
    RichEdit editor;
    const auto compose = [&] {
        editor.rebuildContent([&](QTextCursor &cursor) {
            rtf::PictureBudget::of(*cursor.document()).setLimits(limits);
            for (int i = 0; i < 3; ++i)
                RichEdit::appendRtfAt(cursor, snippet(i));
        });
    };
    compose();
    QCOMPARE(shown(*editor.document()), (QStringList{"picture 100x100", "picture 100x100", "frame 100x100"}));
    compose(); // a new document
    QCOMPARE(shown(*editor.document()), (QStringList{"picture 100x100", "picture 100x100", "frame 100x100"}));

    QTextDocument doc;
    rtf::PictureBudget::of(doc).setLimits(limits);
    read(doc, snippet(10));
    read(doc, snippet(11));
    doc.clear(); // its pictures go with its text
    read(doc, snippet(12));
    read(doc, snippet(13));
    QCOMPARE(shown(doc), (QStringList{"picture 100x100", "picture 100x100"}));
    read(doc, snippet(14));
    QCOMPARE(shown(doc).last(), QStringLiteral("frame 100x100"));
}

// A frame stands in the document only: written (saved, stored as a snippet,
// copied, kept for recovery), the picture comes back byte for byte, at the
// size it was shown.
void TestRtfPictures::framesGiveThePictureBack()
{
    const QByteArray png = BlackPng(5600, 5600, 7);
    const QByteArray rtfText = RtfWithPictures(
        {"{\\pict\\pngblip\\picw5600\\pich5600\\picwgoal3000\\pichgoal2000\\picscalex50\\picscaley50 "
         + png.toHex() + "}"});
    QTextDocument doc;
    read(doc, rtfText);
    QCOMPARE(shown(doc), QStringList{"frame 5600x5600"});
    const QByteArray written = rtf::writeRtf(doc);
    QVERIFY(written.contains("{\\pict\\pngblip\\picw5600\\pich5600\\picwgoal1500\\pichgoal1000"));
    QVERIFY(QByteArray(written).replace("\r\n", "").contains(png.toHex()));

    QTextDocument again;
    read(again, written);
    QCOMPARE(shown(again), QStringList{"frame 5600x5600"});
    QCOMPARE(rtf::writeRtf(again), written);
}

// The index wants the text alone: no picture is kept or decoded, whatever
// its size, and the text around it reads as ever.
void TestRtfPictures::textReadersReadNoPicture()
{
    QTextDocument doc;
    read(doc, RtfWithBlackPictures(5600, 5600, 3), rtf::ReadOptions{.pictures = false});
    QCOMPARE(shown(doc), QStringList());
    QVERIFY(!doc.findChild<rtf::PictureBudget *>());
    QCOMPARE(rtf::toPlainText(doc).trimmed(), QStringLiteral("Przed obrazami\n\nPo obrazach"));
}

QTEST_MAIN(TestRtfPictures)
#include "tst_rtfpictures.moc"
