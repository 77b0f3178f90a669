// A passage of the document as a snippet's text and name, and the pieces a
// document falls into at its "§" headings. No database here.

#include "editor/RichEdit.h"
#include "editor/RichTextOps.h"
#include "snippets/SnippetText.h"
#include "tests/editor/DocumentSummary.h"

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using snippettext::Piece;

namespace {

// A document of one paragraph per line.
void setLines(QTextDocument &doc, const QStringList &lines)
{
    // Each string becomes one block, so a line starts one past the end of the previous one: lines
    // "ab" and "c" put "c" at position 3.
    doc.setPlainText(lines.join(QLatin1Char('\n')));
}

QTextCursor selection(QTextDocument &doc, int start, int length)
{
    QTextCursor c(&doc);
    richtext::setSelection(c, start, length);
    return c;
}

// What a snippet's text looks like once it is loaded on its own.
QStringList loaded(const QByteArray &rtf)
{
    // Reads the RTF into a fresh document, so nothing of the source document reaches the summary.
    QTextDocument doc;
    testsupport::readInto(doc, rtf);
    return testsupport::summary(doc);
}

QString loadedText(const QByteArray &rtf)
{
    QTextDocument doc;
    testsupport::readInto(doc, rtf);
    return doc.toPlainText();
}

} // namespace

// Lets QList<Piece> be a column of the data tables below.
Q_DECLARE_METATYPE(QList<Piece>)

namespace snippettext {
// How QCOMPARE prints pieces when they differ.
inline char *toString(const QList<Piece> &pieces)
{
    QStringList out;
    for (const Piece &p : pieces)
        out << QStringLiteral("{%1, %2, \"%3\"}").arg(p.start).arg(p.length).arg(p.name);
    return QTest::toString(out.join(QStringLiteral(", ")));
}
} // namespace snippettext

class TestSnippetText : public QObject {
    Q_OBJECT
private slots:
    void sectionRule_data();
    void sectionRule();
    void proposedName_data();
    void proposedName();
    void headingPieces_data();
    void headingPieces();
    void passageKeepsItsLook();
    void passageOfOneLineAndOfWholeLines();
    void charactersOutsideTheCodePageSurvive();
    void clipboardIsLeftAlone();
};

void TestSnippetText::sectionRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // When the first line starts with "§", the rest of that line is dropped and later lines stay.
    QTest::newRow("heading keeps the mark alone") << QStringLiteral("§ 3. Czynsz\nTreść") << QStringLiteral("§\nTreść");
    QTest::newRow("mark alone stays") << QStringLiteral("§\nTreść") << QStringLiteral("§\nTreść");
    // A mark later in the line, after a blank, or on the second line leaves the text as it is; so
    // does an empty first line.
    QTest::newRow("mark later in the line") << QStringLiteral("Art. § 2\nx") << QStringLiteral("Art. § 2\nx");
    QTest::newRow("blank before the mark") << QStringLiteral(" § 2\nx") << QStringLiteral(" § 2\nx");
    QTest::newRow("only the first line") << QStringLiteral("a\n§ 2 b") << QStringLiteral("a\n§ 2 b");
    QTest::newRow("empty first line") << QStringLiteral("\n§ 2") << QStringLiteral("\n§ 2");
}

void TestSnippetText::sectionRule()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QTextDocument doc;
    doc.setPlainText(text);
    snippettext::ApplySectionRule(doc);
    QCOMPARE(doc.toPlainText(), stored);
    // A stored passage gets the same rule.
    doc.setPlainText(text);
    QCOMPARE(loadedText(snippettext::SnippetRtf(selection(doc, 0, int(text.size())))), stored);
}

void TestSnippetText::proposedName_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("name");
    const QStringList two{QStringLiteral("  §\t5.\tCzynsz  "), QStringLiteral("\tNajemca płaci "), QStringLiteral("x")};
    QTest::newRow("within one line") << two << 4 << 3 << QStringLiteral("§ 5. Czynsz");
    QTest::newRow("over two lines") << two << 4 << 20 << QStringLiteral("§ 5. Czynsz Najemca płaci");
    // The selection runs past "x", yet only the first two lines are used.
    QTest::newRow("over three lines: two") << two << 0 << 34 << QStringLiteral("§ 5. Czynsz Najemca płaci");
    QTest::newRow("from the second line") << two << 17 << 2 << QStringLiteral("Najemca płaci");
    // Six copies of a 19-character phrase make 114 characters, 113 once trimmed, of which the name
    // keeps the first 80.
    const QString longLine = QStringLiteral("Bardzo długi tytuł ").repeated(6);
    QTest::newRow("cut to 80") << QStringList{longLine} << 0 << 5 << longLine.trimmed().left(80);
    // A line separator inside one paragraph counts as a blank.
    QTest::newRow("line break inside a paragraph")
        << QStringList{QStringLiteral("Umowa") + QChar::LineSeparator + QStringLiteral("najmu")} << 0 << 2
        << QStringLiteral("Umowa najmu");
}

void TestSnippetText::proposedName()
{
    QFETCH(QStringList, lines);
    QFETCH(int, start);
    QFETCH(int, length);
    QTextDocument doc;
    setLines(doc, lines);
    QTEST(snippettext::ProposedName(doc, start, length), "name");
}

void TestSnippetText::headingPieces_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<Piece>>("pieces");

    // Headings on lines 0, 5 and 9; every line is 2 characters and its end.
    QStringList ten;
    for (int i = 0; i < 11; ++i)
        ten << QStringLiteral("l%1").arg(i % 10);
    ten[0] = QStringLiteral("§1");
    ten[5] = QStringLiteral("§\t5");
    ten[9] = QStringLiteral("§9");
    QTest::newRow("headings on 0, 5, 9")
        << ten
        << QList<Piece>{{0, 15, QStringLiteral("§1 l1")}, {15, 13, QStringLiteral("§ 5 l6")},
                        {28, 5, QStringLiteral("§9 l0")}};

    // Text before the first heading forms its own piece, named after its first line alone: 14 plus
    // 7 characters make it 21 long.
    QTest::newRow("text before the first heading")
        << QStringList{QStringLiteral(" Umowa\tnajmu "), QStringLiteral("strony"), QStringLiteral("§ 1"),
                       QStringLiteral("Przedmiot")}
        << QList<Piece>{{0, 21, QStringLiteral("Umowa najmu")}, {21, 13, QStringLiteral("§ 1 Przedmiot")}};

    // Blank lines are passed over for the name but stay in the piece: 1, 3 and 12 characters make
    // 16.
    QTest::newRow("blank first lines: named after the first line with text")
        << QStringList{QString(), QStringLiteral(" \t"), QStringLiteral("Umowa najmu"), QStringLiteral("§ 1"),
                       QStringLiteral("Przedmiot")}
        << QList<Piece>{{0, 16, QStringLiteral("Umowa najmu")}, {16, 13, QStringLiteral("§ 1 Przedmiot")}};

    // With only blank lines before the heading the first piece is nameless.
    QTest::newRow("only blank lines before the first heading: no name")
        << QStringList{QString(), QStringLiteral("§ 1"), QStringLiteral("a")}
        << QList<Piece>{{0, 1, QString()}, {1, 5, QStringLiteral("§ 1 a")}};

    QTest::newRow("no heading: one piece after line 0")
        << QStringList{QStringLiteral("Pierwsza"), QStringLiteral("druga")}
        << QList<Piece>{{0, 14, QStringLiteral("Pierwsza")}};

    // With no line after it the heading is named alone, trimmed of its trailing blank.
    QTest::newRow("heading on the last line is named alone")
        << QStringList{QStringLiteral("a"), QStringLiteral("§ 9 Koniec ")}
        << QList<Piece>{{0, 2, QStringLiteral("a")}, {2, 11, QStringLiteral("§ 9 Koniec")}};

    // Only a "§" at the very start of a line makes a heading, so neither line starts a piece.
    QTest::newRow("a mark inside a line is no heading")
        << QStringList{QStringLiteral("Art. § 1"), QStringLiteral(" § 2")}
        << QList<Piece>{{0, 13, QStringLiteral("Art. § 1")}};
}

void TestSnippetText::headingPieces()
{
    QFETCH(QStringList, lines);
    QTextDocument doc;
    setLines(doc, lines);
    QTEST(snippettext::HeadingPieces(doc), "pieces");
}

// Bold, a colour, Polish letters, a bullet list and indents come back as
// they were, and the stored text is in the rich-edit dialect with CR LF lines.
void TestSnippetText::passageKeepsItsLook()
{
    QTextDocument source;
    // Five paragraphs: an opening line, a formatted line with indents, two bullet items in a
    // second font, and a closing line.
    testsupport::readInto(source,
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset238 Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}\r\n"
        "\\pard\\f0\\fs24 Wst\\'eap\\par\r\n"
        "\\pard\\fi-360\\li720\\ri240 {\\b Zap\\'b3ata} {\\cf1\\i czynszu}\\par\r\n"
        "\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}\\fi-200\\li400{\\f1 pierwszy \\'bf\\'f3\\'b3w}\\par\r\n"
        "\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}\\fi-200\\li400{\\f1 drugi}\\par\r\n"
        "Koniec\\par}");
    // From the start of block 1 to the start of block 4: the three middle paragraphs with their
    // ends, without the first and the last.
    const int from = source.findBlockByNumber(1).position();
    const int to = source.findBlockByNumber(4).position();
    // What the writer alone makes of the passage.
    QTextDocument expected;
    // The baseline is what rtf::writeRtf alone makes of the same selection, so the check is that
    // SnippetRtf changes nothing of the look; the first selected line has no "§" for the section
    // rule to act on.
    testsupport::readInto(expected, rtf::writeRtf(selection(source, from, to - from)));

    const QByteArray stored = snippettext::SnippetRtf(selection(source, from, to - from));
    QVERIFY(stored.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    QVERIFY(stored.endsWith("\r\n"));
    // Every LF is preceded by CR and no two LFs are adjacent.
    QVERIFY(!stored.contains("\n\n") && stored.count('\n') == stored.count("\r\n"));

    const QStringList look = loaded(stored);
    QCOMPARE(look, testsupport::summary(expected));
    // Checks against the summary's own wording for indents, font, bullet and font name, since the
    // comparison with the baseline alone would still pass if both lost them.
    QVERIFY(look.join('\n').contains(QStringLiteral("li=720 fi=-360 ri=240")));
    QVERIFY(look.join('\n').contains(QStringLiteral("[Zapłata] Times New Roman 12pt bold")));
    QVERIFY(look.join('\n').contains(QStringLiteral("bullet")));
    QVERIFY(look.join('\n').contains(QStringLiteral("[pierwszy żółw] Arial")));
    QCOMPARE(loadedText(stored), QStringLiteral("Zapłata czynszu\npierwszy żółw\ndrugi"));
}

// A passage within a line is stored as that piece of the line; one that
// takes whole lines with their ends is stored as those lines, so a document
// composed of it again reads as the passage did.
void TestSnippetText::passageOfOneLineAndOfWholeLines()
{
    QTextDocument doc;
    setLines(doc, {QStringLiteral("§ 1 Strony"), QStringLiteral("Wynajmujący i Najemca"), QStringLiteral("§ 2")});
    // The 11 characters from 11 are "Wynajmujący", stored with no line end.
    QCOMPARE(loadedText(snippettext::SnippetRtf(selection(doc, 11, 11))), QStringLiteral("Wynajmujący"));
    // 33 characters take the first two lines with their ends, and the section rule cuts the
    // heading to "§".
    QCOMPARE(loadedText(snippettext::SnippetRtf(selection(doc, 0, 33))),
             QStringLiteral("§\nWynajmujący i Najemca"));

    RichEdit composed;
    composed.appendRtf(snippettext::SnippetRtf(selection(doc, 0, 33)));
    // This passage lies within one line, yet starting with the mark it is cut to "§" as well.
    composed.appendRtf(snippettext::SnippetRtf(selection(doc, 33, 3)));
    QCOMPARE(composed.plainText(), QStringLiteral("§\nWynajmujący i Najemca\n§\n"));
}

// A letter the code page lacks is kept as a \u escape, never as "?".
void TestSnippetText::charactersOutsideTheCodePageSurvive()
{
    QTextDocument doc;
    // The emoji takes two UTF-16 units, which text.size() counts, so the selection covers the
    // whole string.
    const QString text = QStringLiteral("Привет ☃ 😀 żółw");
    doc.setPlainText(text);
    const QByteArray stored = snippettext::SnippetRtf(selection(doc, 0, int(text.size())));
    QVERIFY(stored.contains("\\u"));
    QCOMPARE(loadedText(stored), text);
}

void TestSnippetText::clipboardIsLeftAlone()
{
    // The clipboard holds a known text first, so any use of it while storing the passage would
    // show.
    QApplication::clipboard()->setText(QStringLiteral("the user's own"));
    RichEdit editor;
    editor.setPlainText(QStringLiteral("§ 1 Tekst\ndalej"));
    editor.selectAll();
    QVERIFY(!snippettext::SnippetRtf(editor.textCursor()).isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's own"));
}

QTEST_MAIN(TestSnippetText)
#include "tst_snippettext.moc"
