// Paragraphs that keep with the next one: read from and written to RTF as
// \keepn, and kept on one page with the next paragraph when the document is
// printed or exported as PDF.

#include "editor/DocumentFiles.h"
#include "editor/PageLayout.h"
#include "editor/RichEdit.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

const QByteArray Head = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}"
                        "\\f0\\fs24 ";

// fillers one-line paragraphs, then a heading "§1" and a title that keep
// with the next paragraph when keep is set, then the clause's text.
QByteArray contract(int fillers, bool keep)
{
    QByteArray rtf = Head;
    for (int i = 1; i <= fillers; ++i)
        rtf += "\\pard Linia " + QByteArray::number(i) + "\\par\r\n";
    const QByteArray k = keep ? "\\keepn" : "";
    rtf += "\\pard\\qc" + k + "\\b \\'a71\\par\r\n";
    rtf += "\\pard\\qc" + k + " Przedmiot umowy\\b0\\par\r\n";
    rtf += "\\pard\\qj Wynajmuj\\'b9cy oddaje lokal w najem.\\par\r\n}";
    return rtf;
}

// The text of each page of a PDF.
QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
}

// The page, counted from 1, whose text holds a line that is line; 0 when none.
int pageOfLine(const QStringList &pages, const QString &line)
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).split(u'\n').contains(line))
            return i + 1;
    }
    return 0;
}

int pageOf(const QTextDocument &doc, const QTextBlock &block)
{
    return int((doc.documentLayout()->blockBoundingRect(block).top() + block.layout()->lineAt(0).y())
               / doc.pageSize().height());
}

} // namespace

class TestPageLayout : public QObject {
    Q_OBJECT
private slots:
    void keepnReadAndWritten();
    void runMovesToTheNextPage_data();
    void runMovesToTheNextPage();
    void pdfAndPrintKeepTheHeadingWithItsText();
};

void TestPageLayout::keepnReadAndWritten()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QVERIFY(rtf::readRtf(contract(1, true), cursor).ok);
    const QList<bool> expected{false, true, true, false};
    QList<bool> kept;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        kept << pagelayout::KeepsWithNext(b);
    QCOMPARE(kept, expected);

    const QByteArray out = rtf::writeRtf(doc);
    QCOMPARE(out.count("\\keepn"), 1); // one \pard for both paragraphs that keep
    QVERIFY2(out.contains("\\pard\\qc\\keepn"), out.constData());
    QTextDocument back;
    QTextCursor backCursor(&back);
    QVERIFY(rtf::readRtf(out, backCursor).ok);
    kept.clear();
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        kept << pagelayout::KeepsWithNext(b);
    QCOMPARE(kept, expected);

    // \keepn0 switches it off again inside the paragraph's properties.
    QTextDocument off;
    QTextCursor offCursor(&off);
    QVERIFY(rtf::readRtf(Head + "\\pard\\keepn\\keepn0 Tekst\\par}", offCursor).ok);
    QVERIFY(!pagelayout::KeepsWithNext(off.begin()));
}

// Pages of 10 lines of 20 pixels; the heading run (two paragraphs) starts
// on the line given, the text follows it.
void TestPageLayout::runMovesToTheNextPage_data()
{
    QTest::addColumn<int>("fillers");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("headingPage");
    QTest::newRow("run and text on one page") << 3 << 0 << 0;
    QTest::newRow("text on the next page") << 8 << 1 << 1;
    QTest::newRow("title on the next page") << 9 << 1 << 1;
    QTest::newRow("already at the page's top") << 10 << 0 << 1;
}

void TestPageLayout::runMovesToTheNextPage()
{
    QFETCH(int, fillers);
    QFETCH(int, moved);
    QFETCH(int, headingPage);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QVERIFY(rtf::readRtf(contract(fillers, true), cursor).ok);
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setMargin(0);
    doc.rootFrame()->setFrameFormat(frame);
    QTextBlockFormat fixed;
    fixed.setLineHeight(20, QTextBlockFormat::FixedHeight);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(fixed);
    doc.setPageSize(QSizeF(400, 200));

    QCOMPARE(pagelayout::KeepParagraphsTogether(doc), moved);
    const QTextBlock heading = doc.findBlockByNumber(fillers);
    QCOMPARE(heading.text(), QStringLiteral("§1"));
    QCOMPARE(pageOf(doc, heading), headingPage);
    QCOMPARE(pageOf(doc, heading.next()), headingPage);
    QCOMPARE(pageOf(doc, heading.next().next()), headingPage);
    // The document keeps its text; only the copy's pages changed.
    QCOMPARE(doc.blockCount(), fillers + 3);
}

// An A4 page holds some fillers; with the heading and its title as the
// last two lines of the first page, printing and the PDF move them to the
// second page, beside the text they head. Without \keepn they stay behind.
void TestPageLayout::pdfAndPrintKeepTheHeadingWithItsText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (poppler-utils; scripts/install-deps.sh installs it)");
    QTemporaryDir dir;
    RichEdit editor;
    const QString pdf = dir.filePath(QStringLiteral("umowa.pdf"));

    // How many filler lines the first page holds.
    editor.loadRtf(contract(120, false));
    DocumentFiles::WritePdf(editor, pdf);
    QStringList pages = pdfPages(pdf);
    int perPage = 0;
    while (pageOfLine(pages, QStringLiteral("Linia %1").arg(perPage + 1)) == 1)
        ++perPage;
    QVERIFY(perPage > 10);

    const QString text = QStringLiteral("Wynajmujący oddaje lokal w najem.");
    editor.loadRtf(contract(perPage - 2, false));
    DocumentFiles::WritePdf(editor, pdf);
    pages = pdfPages(pdf);
    QCOMPARE(pageOfLine(pages, QStringLiteral("§1")), 1);
    QCOMPARE(pageOfLine(pages, QStringLiteral("Przedmiot umowy")), 1);
    QCOMPARE(pageOfLine(pages, text), 2);

    editor.loadRtf(contract(perPage - 2, true));
    DocumentFiles::WritePdf(editor, pdf);
    pages = pdfPages(pdf);
    QCOMPARE(pageOfLine(pages, QStringLiteral("§1")), 2);
    QCOMPARE(pageOfLine(pages, QStringLiteral("Przedmiot umowy")), 2);
    QCOMPARE(pageOfLine(pages, text), 2);
    QCOMPARE(pageOfLine(pages, QStringLiteral("Linia %1").arg(perPage - 2)), 1);
}

QTEST_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
