// Reader -> writer -> reader: what the program stores must come back as it
// was read, for the rich-edit dialect the host's database holds and for
// files written by other programs.

#include "DocumentSummary.h"
#include "RtfCorpus.h"

#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfWriter.h"

#include <QFileInfo>
#include <QFile>
#include <QTextDocument>
#include <QtTest>

namespace {

// How a Windows rich-edit control writes, with Polish text.
const char *const Header =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\froman\\fcharset238 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
    "\\viewkind4\\uc1";

// Puts a row's body after the rich-edit header and closes the group with CR LF around the final
// brace.
QByteArray richEdit(const char *body)
{
    return QByteArray(Header) + body + "\r\n}\r\n\0";
}

} // namespace

// Each slot is one test run by QTEST_MAIN, with rows from its _data partner.
class TestRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void richEditDialect_data();
    void richEditDialect();
    void corpus_data();
    void corpus();
};

void TestRoundTrip::richEditDialect_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("numbered first line")
        << richEdit("\\pard\\qc\\b\\f0\\fs28\\'a7\\b0\\fs20\\par\r\n"
                    "\\pard\\qj Zam\\'f3wienie obejmuje \\'bf\\'f3\\'b3te \\'9cliwki.\\par\r\n");
    QTest::newRow("character attributes")
        << richEdit("\\pard\\f2\\fs24 zwyk\\'b3y \\b gruby\\b0  \\i pochy\\'b3y\\i0  \\ul kreska\\ulnone  "
                    "\\strike skre\\'9clony\\strike0  \\cf1 czerwony\\cf2  granat\\cf0  \\fs36 du\\'bfy\\fs24  "
                    "x\\super 2\\nosupersub  H\\sub 2\\nosupersub O\\par\r\n");
    QTest::newRow("indents")
        << richEdit("\\pard\\fi-283\\li567\\ri283\\sb120\\sa60\\f2\\fs24 Akapit z wci\\'eaciem "
                    "wisz\\'b9cym.\\par\r\n\\pard\\fi720 Pierwsza linia wci\\'eata.\\par\r\n");
    QTest::newRow("bullets")
        << richEdit("\\pard\\f2\\fs24 Lista:\\par\r\n"
                    "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                    "\\fi-360\\li360 pierwszy\\par\r\n{\\pntext\\f1\\'b7\\tab}drugi\\par\r\n"
                    "\\pard po li\\'9ccie\\par\r\n");
    QTest::newRow("numbered list")
        << richEdit("\\pard{\\pntext\\f2 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf2\\pnindent0\\pnstart1\\pndec"
                    "{\\pntxta.}}\\fi-360\\li360\\f2\\fs24 jeden\\par\r\n{\\pntext\\f2 2.\\tab}dwa\\par\r\n");
    QTest::newRow("unicode outside the code page")
        << richEdit("\\pard\\f2\\fs24 strza\\'b3ka \\u8594?, hangul \\u-21504?, "
                    "emoji \\u-10179?\\u-8704?\\par\r\n");
    QTest::newRow("table")
        << richEdit("\\pard\\f2\\fs24 przed\\par\r\n\\trowd\\trgaph108\\cellx2000\\cellx5000 "
                    "\\pard\\intbl A1\\cell B1\\cell\\row\r\n\\trowd\\trgaph108\\cellx2000\\cellx5000 "
                    "\\pard\\intbl \\'bf\\'f3\\'b3w\\cell\\b B2\\b0\\cell\\row\r\n\\pard po\\par\r\n");
    QTest::newRow("signature block: dotted lines to a left and a right stop, names on centre stops")
        << richEdit("\\pard\\f2\\fs24 Podpisy stron:\\par\r\n"
                    "\\pard\\tldot\\tx3402\\tx5670\\tqr\\tldot\\tx9070\\tab\\tab\\tab\\par\r\n"
                    "\\pard\\tqc\\tx1701\\tqc\\tx7370\\tab Wynajmuj\\'b9cy\\tab Najemca\\par\r\n"
                    "\\pard\\fi-360\\li720\\tqdec\\tlhyph\\tx4320\\tb6000\\tlul\\tx8000 1.\\tab 12,50\\tab\\par\r\n");
    QTest::newRow("tabs and line breaks")
        << richEdit("\\pard\\f2\\fs24 a\\tab b\\line c\\par\r\n\\par\r\n\\par\r\nkoniec\\par\r\n");
}

void TestRoundTrip::richEditDialect()
{
    QFETCH(QByteArray, input);
    QTextDocument first;
    rtf::ReadResult result;
    testsupport::readInto(first, input, &result);
    QVERIFY2(result.ok, qPrintable(result.error));
    // A document that read as empty would let the comparisons below pass without testing anything.
    QVERIFY(!first.isEmpty());

    const QByteArray written = rtf::writeRtf(first);
    QTextDocument second;
    testsupport::readInto(second, written, &result);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(second.toPlainText(), first.toPlainText());
    // The summary compares the formatting that plain text cannot show.
    QCOMPARE(testsupport::summary(second), testsupport::summary(first));
    // Once written, the text is stable: writing it again gives the same bytes.
    QCOMPARE(rtf::writeRtf(second), written);
}

// One row per file in the corpus folder, named after the file; with no files the whole test is
// skipped rather than failed.
void TestRoundTrip::corpus_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = testsupport::corpusFiles();
    if (files.isEmpty())
        QSKIP("no RTF corpus: set FOLIANTO_RTF_CORPUS to a folder of .rtf files");
    for (const QString &path : files)
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

void TestRoundTrip::corpus()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();

    QTextDocument first;
    // The first read's result goes unchecked, so only the second read, of the writer's own output,
    // must report ok.
    testsupport::readInto(first, input);
    const QByteArray written = rtf::writeRtf(first);
    QTextDocument second;
    rtf::ReadResult result;
    testsupport::readInto(second, written, &result);
    QVERIFY2(result.ok, qPrintable(result.error)); // our own output is always well formed
    QCOMPARE(second.toPlainText(), first.toPlainText());
    // The summary must match too, so formatting read from another program's file survives writing
    // and reading back.
    QCOMPARE(testsupport::summary(second), testsupport::summary(first));
}

QTEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
