// The HTML export (rtfconv --to html, the clipboard's HTML): Qt's markup with
// its faults mended, so that it parses as HTML without errors.

#include "RtfCorpus.h"

#include "editor/rtf/HtmlExport.h"
#include "editor/rtf/RtfReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// Start tags whose attributes repeat a name, found by a scanner of its own.
QStringList tagsWithRepeatedAttributes(const QString &html)
{
    // The tag pattern: a name that starts with a letter, then any run of attributes, each a name
    // with an optional = and a double-quoted, single-quoted or bare value, then an optional slash
    // before the >. Group 2 holds the whole attribute run. Comments, end tags and declarations
    // start with "<!" or "</" and so never match, and neither does a tag with no closing >.
    static const QRegularExpression tag(
        QStringLiteral("<([a-zA-Z][a-zA-Z0-9]*)((?:\\s+[^\\s=>/]+(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>]+))?)*)\\s*/?>"));
    // Each attribute begins with a blank, which splits the run from group 2 into names (capture
    // 1). Quoted values are taken whole, so a blank or = inside quotes is never read as another
    // attribute.
    static const QRegularExpression attribute(QStringLiteral("\\s([^\\s=>/]+)(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>]+))?"));
    QStringList bad;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList names;
        for (auto a = attribute.globalMatch(m.captured(2)); a.hasNext();) {
            // Names are compared lower-cased, so href and HREF count as one name, as in the
            // mend_data row that keeps only the first.
            const QString name = a.next().captured(1).toLower();
            // The tag is appended once for each repeat, so a tag that names style three times is
            // listed twice.
            if (names.contains(name))
                bad << m.captured(0);
            names << name;
        }
    }
    return bad;
}

} // namespace

// Checks rtf::mendHtml on single tags, then rtf::toHtml on a document built to show Qt's faults,
// and on every corpus file.
class TestRtfHtml : public QObject {
    Q_OBJECT
private slots:
    void mend_data();
    void mend();
    void documentExport();
    void corpusExport();
};

// Each row pairs markup as Qt writes it with what mendHtml must make of it. The result is compared
// whole, so blanks, semicolons and attribute order in the expected text all count.
void TestRtfHtml::mend_data()
{
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the declared doctype becomes HTML5")
        << QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html>")
        << QStringLiteral("<!DOCTYPE html>\n<html>");
    // The two style values are joined in order: the leading blank of each is dropped and the
    // declarations are joined with one space.
    QTest::newRow("a list item's two styles joined")
        << QStringLiteral("<li style=\" font-family:'Arial'; font-size:12pt;\" style=\" margin-left:48px;\">x</li>")
        << QStringLiteral("<li style=\"font-family:'Arial'; font-size:12pt; margin-left:48px;\">x</li>");
    // A value that lacks its last semicolon gets one when another value is joined after it; the
    // joined value keeps whatever its last part had.
    QTest::newRow("a style without its last semicolon")
        << QStringLiteral("<p style=\"color:red\" style=\"margin:0\">")
        << QStringLiteral("<p style=\"color:red; margin:0\">");
    QTest::newRow("other repeated attributes: the first kept")
        << QStringLiteral("<a href=\"a\" HREF=\"b\">") << QStringLiteral("<a href=\"a\">");
    // Lengths are rounded, not cut: 113.4 becomes 113 and 53.7 becomes 54. A percentage keeps its
    // % sign: 33.3333% becomes 33%.
    QTest::newRow("lengths made whole, percentages kept")
        << QStringLiteral("<td width=\"113.4\"><td width=\"33.3333%\"><img src=\"x\" width=\"53.7\" height=\"8\" alt=\"\" />")
        << QStringLiteral("<td width=\"113\"><td width=\"33%\"><img src=\"x\" width=\"54\" height=\"8\" alt=\"\" />");
    // The align value moves into the style, after the declarations already there, and the style
    // loses its leading blank.
    QTest::newRow("align becomes text-align")
        << QStringLiteral("<p align=\"center\" style=\" margin-top:0px;\">")
        << QStringLiteral("<p style=\"margin-top:0px; text-align:center;\">");
    QTest::newRow("a picture gets an empty alternative text")
        << QStringLiteral("<img src=\"p.png\" />") << QStringLiteral("<img src=\"p.png\" alt=\"\" />");
    QTest::newRow("text, entities, comments and end tags untouched")
        << QStringLiteral("<!-- c --><b>a &lt;x&gt; &amp; b</b> 1 < 2")
        << QStringLiteral("<!-- c --><b>a &lt;x&gt; &amp; b</b> 1 < 2");
    // The joined value is written in double quotes, so double quotes inside it become &quot; while
    // single quotes stay as they are.
    QTest::newRow("quotes inside joined values")
        << QStringLiteral("<span style='font-family:\"A\"' style=\"x:'y'\">")
        << QStringLiteral("<span style=\"font-family:&quot;A&quot;; x:'y'\">");
    // With no closing > the tag pattern matches nothing, so the output is the input unchanged.
    QTest::newRow("a tag that never ends is left as it stands")
        << QStringLiteral("<p style=\"a\" style=\"b") << QStringLiteral("<p style=\"a\" style=\"b");
}

void TestRtfHtml::mend()
{
    QFETCH(QString, qt);
    QFETCH(QString, expected);
    QCOMPARE(rtf::mendHtml(qt), expected);
}

// The cases where Qt's own export goes wrong, in one document.
void TestRtfHtml::documentExport()
{
    // One document with every case: a centred block (align=), a list item with both a character
    // format and a left margin, and a table with a fractional fixed width and a percentage width.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    cursor.insertText(QStringLiteral("Umowa"));
    QTextCharFormat arial;
    arial.setFontFamilies({QStringLiteral("Arial")});
    arial.setFontPointSize(14);
    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    // The new block gets the indent and Arial 14 pt; createList then makes it a list item, and the
    // round trip below checks these three survive.
    cursor.insertBlock(indented, arial);
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("punkt pierwszy"), arial);
    // A default block format carries no list, so the table that follows is outside the list.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextTableFormat table;
    table.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 113.4),
                                     QTextLength(QTextLength::PercentageLength, 33.3)});
    cursor.insertTable(1, 2, table);

    const QString qt = doc.toHtml();
    // This fails once Qt stops repeating attributes, so a test that no longer exercises the
    // mending cannot pass unnoticed.
    QVERIFY2(!tagsWithRepeatedAttributes(qt).isEmpty(), "Qt's export no longer repeats attributes: drop the mending");
    const QString html = rtf::toHtml(doc);
    QCOMPARE(tagsWithRepeatedAttributes(html), QStringList());
    QVERIFY(html.startsWith(QLatin1String("<!DOCTYPE html>")));
    QVERIFY(!html.contains(QLatin1String(" align=")));
    // No width or height value with a decimal point may remain after the rounding.
    QVERIFY(!QRegularExpression(QStringLiteral("(width|height)=\"\\d+\\.")).match(html).hasMatch());
    // Nothing of the content is lost on the way.
    QTextDocument back;
    // The mended HTML is read back into a second document to show the mending loses no text or
    // format.
    back.setHtml(html);
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    // Only block separators come before "punkt", so its offset in the plain text is also its
    // position in the document.
    const QTextBlock item = back.findBlock(int(doc.toPlainText().indexOf(QLatin1String("punkt"))));
    QVERIFY(item.textList());
    QCOMPARE(item.blockFormat().leftMargin(), 48.0);
    QCOMPARE(item.begin().fragment().charFormat().fontPointSize(), 14.0);
    // The centring, moved from align= into text-align, must still read back as centred.
    QCOMPARE(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// Every file of the RTF corpus exports without a repeated attribute.
void TestRtfHtml::corpusExport()
{
    const QStringList files = testsupport::corpusFiles();
    // With no corpus files the test is skipped, not failed.
    if (files.isEmpty())
        QSKIP("no RTF corpus: set FOLIANTO_RTF_CORPUS to a folder of .rtf files");
    for (const QString &path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument doc;
        QTextCursor cursor(&doc);
        rtf::readRtf(file.readAll(), cursor);
        const QStringList bad = tagsWithRepeatedAttributes(rtf::toHtml(doc));
        // The message names the file and the first offending tag.
        QVERIFY2(bad.isEmpty(), qPrintable(path + QStringLiteral(": ") + bad.value(0)));
    }
}

QTEST_MAIN(TestRtfHtml)
#include "tst_rtfhtml.moc"
