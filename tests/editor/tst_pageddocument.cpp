// The whole document on paper: printing and the PDF file hold every
// paragraph, in order, on as many pages as it takes, and a heading that
// keeps with its text is never the last line of a page. Checked on the text
// a PDF reader finds in what was written, for documents of one to four
// hundred pages whose headings fall at page ends here and there.

#include "editor/DocumentFiles.h"
#include "editor/PageLayout.h"
#include "editor/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <random>

namespace {

const QStringList Words = {
    QStringLiteral("Wynajmujący"), QStringLiteral("oddaje"),   QStringLiteral("Najemcy"),
    QStringLiteral("lokal"),       QStringLiteral("mieszkalny"), QStringLiteral("położony"),
    QStringLiteral("w"),           QStringLiteral("budynku"),   QStringLiteral("przy"),
    QStringLiteral("ulicy"),       QStringLiteral("Źródlanej"), QStringLiteral("zaś"),
    QStringLiteral("strony"),      QStringLiteral("zgodnie"),   QStringLiteral("ustalają"),
    QStringLiteral("że"),          QStringLiteral("czynsz"),    QStringLiteral("płatny"),
    QStringLiteral("jest"),        QStringLiteral("z"),         QStringLiteral("góry"),
    QStringLiteral("do"),          QStringLiteral("dziesiątego"), QStringLiteral("dnia"),
    QStringLiteral("każdego"),     QStringLiteral("miesiąca"),  QStringLiteral("na"),
    QStringLiteral("rachunek"),    QStringLiteral("bankowy"),   QStringLiteral("wskazany"),
};

const QStringList Titles = {
    QStringLiteral("Przedmiot umowy"), QStringLiteral("Czynsz i opłaty"),
    QStringLiteral("Kaucja"),          QStringLiteral("Obowiązki stron"),
    QStringLiteral("Wypowiedzenie"),   QStringLiteral("Postanowienia końcowe"),
};

QByteArray rtfText(const QString &text)
{
    QStringEncoder cp1250("windows-1250");
    const QByteArray bytes = cp1250.encode(text);
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x80 ? QByteArray(1, c) : "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// A contract of the given number of snippets as composition makes it: each
// opens with a "§" line that keeps with the next paragraph; every other one
// has a title under a bare "§" line, which keeps with the text too; then one
// to three justified paragraphs of varied length, so that headings land at
// every height of a page.
QByteArray contract(int snippets)
{
    std::minstd_rand random(1);
    auto between = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}"
                     "\\f0\\fs24\r\n";
    for (int n = 1; n <= snippets; ++n) {
        if (n % 2 == 0) {
            rtf += "\\pard\\qc\\keepn\\b \\'a7" + QByteArray::number(n) + "\\par\r\n";
            rtf += "\\pard\\qc\\keepn " + rtfText(Titles.at(n % Titles.size())) + "\\b0\\par\r\n";
        } else {
            rtf += "\\pard\\keepn\\b \\'a7 " + QByteArray::number(n) + ". "
                   + rtfText(Titles.at(n % Titles.size())) + "\\b0\\par\r\n";
        }
        for (int p = between(1, 2); p > 0; --p) {
            QStringList words;
            for (int w = between(3, 60); w > 0; --w)
                words << Words.at(between(0, int(Words.size()) - 1));
            rtf += "\\pard\\qj " + rtfText(words.join(u' ')) + ".\\par\r\n";
        }
    }
    return rtf + "}";
}

QString normalised(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

// The text of each page of a PDF, as pdftotext reads it.
QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {pdf, QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast(); // what follows the last page's form feed
    return pages;
}

enum class Device { PdfFile, LetterPrinter, A5LandscapePrinter };

} // namespace
Q_DECLARE_METATYPE(Device)

class TestPagedDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyParagraphOnPaper_data();
    void everyParagraphOnPaper();
    void everyParagraphLaidOut();

private:
    QTemporaryDir m_dir;
};

void TestPagedDocument::initTestCase() { QVERIFY(m_dir.isValid()); }

void TestPagedDocument::everyParagraphOnPaper_data()
{
    QTest::addColumn<int>("snippets");
    QTest::addColumn<int>("pages"); // about how many A4 pages they take
    QTest::addColumn<Device>("device");
    QTest::newRow("one page") << 3 << 1 << Device::PdfFile;
    QTest::newRow("4 pages") << 34 << 4 << Device::PdfFile;
    QTest::newRow("40 pages") << 330 << 40 << Device::PdfFile;
    QTest::newRow("400 pages") << 3300 << 400 << Device::PdfFile;
    QTest::newRow("40 pages, a Letter printer with its own margins") << 330 << 40 << Device::LetterPrinter;
    QTest::newRow("40 pages, an A5 landscape printer") << 330 << 40 << Device::A5LandscapePrinter;
}

void TestPagedDocument::everyParagraphOnPaper()
{
    QFETCH(int, snippets);
    QFETCH(int, pages);
    QFETCH(Device, device);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (poppler-utils; scripts/install-deps.sh installs it)");
    RichEdit editor;
    editor.loadRtf(contract(snippets));
    const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    int laidOut = 0;
    int kept = 0;
    if (device == Device::PdfFile) {
        DocumentFiles::WritePdf(editor, pdf);
        // The same pages the command lays out: A4 at the writer's resolution.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter writer(&sink);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        const pagelayout::PagedDocument laid(*editor.document(), writer);
        laidOut = laid.pageCount();
        kept = laid.keptTogether();
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (device == Device::LetterPrinter) {
            printer.setPageSize(QPageSize(QPageSize::Letter));
            printer.setPageMargins(QMarginsF(12, 18, 9, 15), QPageLayout::Millimeter);
        } else {
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
        }
        const pagelayout::PagedDocument laid(*editor.document(), printer);
        laidOut = laid.pageCount();
        kept = laid.keptTogether();
        DocumentFiles::PrintDocument(editor, printer);
    }

    const QStringList pageTexts = pdfPages(pdf);
    QCOMPARE(pageTexts.size(), laidOut);
    if (device == Device::PdfFile) // the fixture is as long as the row says
        QVERIFY2(qAbs(laidOut - pages) <= pages / 10, qPrintable(QString::number(laidOut)));
    if (pages > 1) // and some of its headings fall at a page's end
        QVERIFY2(kept > 0, "no heading fell at a page's end: the fixture needs another length");

    QSet<QString> keeping; // the lines that keep with the next paragraph
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next()) {
        if (pagelayout::KeepsWithNext(b))
            keeping.insert(b.text());
    }
    QString onPaper;
    for (int i = 0; i < pageTexts.size(); ++i) {
        QStringList lines = pageTexts.at(i).split(u'\n');
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
            lines.removeLast();
        QVERIFY2(lines.size() > 1, qPrintable(QStringLiteral("page %1 is empty").arg(i + 1)));
        QCOMPARE(lines.takeLast().trimmed(), QString::number(i + 1)); // the page's number
        if (i + 1 < pageTexts.size()) {
            QVERIFY2(!keeping.contains(lines.constLast().trimmed()),
                     qPrintable(QStringLiteral("page %1 ends with \"%2\"").arg(i + 1).arg(lines.constLast())));
        }
        onPaper += lines.join(u'\n') + u'\n';
    }
    const QString expected = normalised(editor.document()->toPlainText());
    const QString actual = normalised(onPaper);
    if (actual != expected) {
        int at = 0;
        while (at < qMin(actual.size(), expected.size()) && actual.at(at) == expected.at(at))
            ++at;
        QFAIL(qPrintable(QStringLiteral("the paper differs from the document at character %1 of %2:\n"
                                        "document: …%3…\npaper:    …%4…")
                             .arg(at)
                             .arg(expected.size())
                             .arg(expected.mid(qMax(0, at - 40), 80), actual.mid(qMax(0, at - 40), 80))));
    }
}

// Under the text on paper: every paragraph of the laid-out copy has its
// lines, the last page holds the last one, and the layout's page count
// covers its bottom. A page count taken from a layout that stopped early
// ended print and PDF in the middle of the document.
void TestPagedDocument::everyParagraphLaidOut()
{
    RichEdit editor;
    editor.loadRtf(contract(180));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    const pagelayout::PagedDocument laid(*editor.document(), writer);
    const QTextDocument &doc = laid.document();
    QCOMPARE(doc.blockCount(), editor.document()->blockCount());
    qreal bottom = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QVERIFY2(b.layout() && b.layout()->lineCount() > 0,
                 qPrintable(QStringLiteral("paragraph %1 has no lines").arg(b.blockNumber())));
        const QRectF box = doc.documentLayout()->blockBoundingRect(b);
        QVERIFY2(box.top() >= bottom - 0.5, qPrintable(QStringLiteral("paragraph %1 is out of order").arg(b.blockNumber())));
        bottom = box.bottom();
    }
    QCOMPARE(laid.pageCount(), int(bottom / doc.pageSize().height()) + 1);
}

QTEST_MAIN(TestPagedDocument)
#include "tst_pageddocument.moc"
