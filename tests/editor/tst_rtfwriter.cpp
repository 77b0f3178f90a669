// The RTF writer: the control words it emits for each kind of content, and
// that the reader gets the same document back from them.

#include "DocumentSummary.h"

#include "editor/rtf/RtfProperties.h"
#include "editor/rtf/RtfWriter.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <functional>

using Build = std::function<void(QTextCursor &)>;
// Lets QTest keep a std::function in its data table, so writesAndReadsBack_data can add a Build
// column and writesAndReadsBack can QFETCH it.
Q_DECLARE_METATYPE(Build)

namespace {

// A length in twips as a QTextFormat keeps it: 15 twips to a document pixel.
double px(int twips) { return twips / 15.0; }

// Starts from an empty format and lets the lambda set only the properties a row is about, so every
// other property stays unset and the writer has nothing else to emit for that run.
QTextCharFormat charFormat(const std::function<void(QTextCharFormat &)> &set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

// Builds a hanging paragraph: the margin moves every line in by the given twips and the negative
// text indent brings the first line back to the edge. For 360 twips that is 24 px margin and -24
// px indent, which the writer gives back as \fi-360\li360.
QTextBlockFormat hanging(int twips)
{
    QTextBlockFormat f;
    f.setLeftMargin(px(twips));
    f.setTextIndent(px(-twips));
    return f;
}

// The default font is set before any text goes in, so runs without a font of their own take Times
// New Roman at 12 pt; that is where the expected \f0 and \fs24 (half-points, 2 × 12) come from.
void makeDocument(QTextDocument &doc, const Build &build)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    build(cursor);
}

// A 6 by 4 pixel image, green with one red pixel; the picture row expects \picw6\pich4 from this
// pixel size, not from the size it is shown at.
QImage testImage()
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(1, 2, QColor(255, 0, 0));
    return image;
}

} // namespace

class TestRtfWriter : public QObject {
    Q_OBJECT
private slots:
    void header();
    // QTest calls this slot first, then runs writesAndReadsBack once for each row it adds.
    void writesAndReadsBack_data();
    void writesAndReadsBack();
    void wordsOnlyWhenStateChanges();
    void linesEndWithCrLfAndStayShort();
    void selection();
    void selectionAroundATable();
    void emptyDocument();
    void nestedTableKeepsText();
};

void TestRtfWriter::header()
{
    QTextDocument doc;
    makeDocument(doc, [](QTextCursor &c) { c.insertText(QStringLiteral("Tekst")); });
    const QByteArray out = rtf::writeRtf(doc);
    QVERIFY2(out.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045"
                            "{\\fonttbl{\\f0\\fnil\\fcharset238 Times New Roman;}"), out.constData());
    // The page it is printed on: A4, 2 cm margins, widow control.
    QVERIFY2(out.contains("}\r\n\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
                          "\\widowctrl\r\n\\viewkind4\\uc1\\pard"), out.constData());
    // \fs24 counts half-points, so it stands for the 12 pt default font.
    QVERIFY2(out.contains("\\f0\\fs24 Tekst"), out.constData());
    // Every paragraph ends with \par, the last one too.
    QVERIFY2(out.endsWith("Tekst\\par\r\n}\r\n"), out.constData());
}

void TestRtfWriter::writesAndReadsBack_data()
{
    // Each row gives a function that fills the document, and the fragments of RTF the output must
    // contain; a fragment only has to appear somewhere, not in any set order relative to the
    // others.
    QTest::addColumn<Build>("build");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("Polish letters")
        << Build([](QTextCursor &c) { c.insertText(QStringLiteral("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ")); })
        << QList<QByteArray>{"\\'b9\\'e6\\'ea\\'b3\\'f1\\'f3\\'9c\\'9f\\'bf "
                             "\\'a5\\'c6\\'ca\\'a3\\'d1\\'d3\\'8c\\'8f\\'af"};
    // The first paragraph holds only the sign, so its escape is followed straight by \par; quotes
    // and the euro sign in the second paragraph also come out as single-byte escapes.
    QTest::newRow("section sign first line")
        << Build([](QTextCursor &c) {
               c.insertText(QStringLiteral("§"));
               c.insertBlock();
               c.insertText(QStringLiteral("Treść przepisu € „cytat”"));
           })
        << QList<QByteArray>{"\\'a7\\par", "Tre\\'9c\\'e6 przepisu \\'80 \\'84cytat\\'94"};
    // Each attribute is switched on right before its run and off right after it. The double space
    // before "koniec" is the space that ends the control word \strike0 followed by the text's own
    // space.
    QTest::newRow("bold italic underline strike")
        << Build([](QTextCursor &c) {
               c.insertText(QStringLiteral("zwykły "), QTextCharFormat());
               c.insertText(QStringLiteral("gruby "), charFormat([](auto &f) { f.setFontWeight(QFont::Bold); }));
               c.insertText(QStringLiteral("pochyły "), charFormat([](auto &f) { f.setFontItalic(true); }));
               c.insertText(QStringLiteral("podkreślony "), charFormat([](auto &f) { f.setFontUnderline(true); }));
               c.insertText(QStringLiteral("przekreślony"), charFormat([](auto &f) { f.setFontStrikeOut(true); }));
               c.insertText(QStringLiteral(" koniec"), QTextCharFormat());
           })
        << QList<QByteArray>{"\\b gruby \\b0\\i pochy\\'b3y \\i0\\ul podkre\\'9clony \\ulnone"
                             "\\strike przekre\\'9clony\\strike0  koniec"};
    // The colour table starts with an empty entry, so the first real colour is \cf1 and dropping
    // it goes back to \cf0. 14 pt becomes \fs28; Arial is added as font 1, and its run returns to
    // \fs24 because it carries no size.
    QTest::newRow("colour, size and font")
        << Build([](QTextCursor &c) {
               c.insertText(QStringLiteral("czerwony "), charFormat([](auto &f) { f.setForeground(QColor(255, 0, 0)); }));
               c.insertText(QStringLiteral("duży "), charFormat([](auto &f) { f.setFontPointSize(14); }));
               c.insertText(QStringLiteral("Arial"), charFormat([](auto &f) {
                                f.setFontFamilies(QStringList{QStringLiteral("Arial")});
                            }));
           })
        << QList<QByteArray>{"{\\colortbl ;\\red255\\green0\\blue0;}", "\\cf1 czerwony \\fs28\\cf0 du\\'bfy ",
                             "{\\f1\\fnil\\fcharset238 Arial;}", "\\f1\\fs24 Arial"};
    // \highlight names an entry in the colour table; one \nosupersub ends both superscript and
    // subscript, again followed by a delimiting space before the text's own.
    QTest::newRow("highlight, superscript and subscript")
        << Build([](QTextCursor &c) {
               c.insertText(QStringLiteral("tło"), charFormat([](auto &f) { f.setBackground(QColor(255, 255, 0)); }));
               c.insertText(QStringLiteral("m"), QTextCharFormat());
               c.insertText(QStringLiteral("2"), charFormat([](auto &f) {
                                f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
                            }));
               c.insertText(QStringLiteral(" H"), QTextCharFormat());
               c.insertText(QStringLiteral("2"), charFormat([](auto &f) {
                                f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
                            }));
               c.insertText(QStringLiteral("O"), QTextCharFormat());
           })
        << QList<QByteArray>{"\\highlight1 t\\'b3o\\highlight0 m\\super 2\\nosupersub  H\\sub 2\\nosupersub O"};
    // Every paragraph opens with \pard and then its alignment word; the left-aligned first
    // paragraph has no entry in the expected list.
    QTest::newRow("alignments")
        << Build([](QTextCursor &c) {
               const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
               for (int i = 0; i < 4; ++i) {
                   if (i) c.insertBlock();
                   QTextBlockFormat f;
                   f.setAlignment(aligns[i]);
                   c.setBlockFormat(f);
                   c.insertText(QStringLiteral("akapit %1").arg(i));
               }
           })
        << QList<QByteArray>{"\\pard\\qc akapit 1", "\\pard\\qr akapit 2", "\\pard\\qj akapit 3"};
    // \li is the left margin and \fi the text indent as QTextFormat keeps them, each times 15; the
    // second paragraph's 20 px margin and indent give \fi300\li300, and its top and bottom margins
    // give \sb120\sa240.
    QTest::newRow("indents first, left, right")
        << Build([](QTextCursor &c) {
               QTextBlockFormat f = hanging(360);
               f.setRightMargin(px(720));
               c.setBlockFormat(f);
               c.insertText(QStringLiteral("wiszący"));
               c.insertBlock();
               QTextBlockFormat g;
               g.setLeftMargin(px(300));
               g.setTextIndent(px(300)); // F = 30 pt, L = -15 pt
               g.setTopMargin(px(120));
               g.setBottomMargin(px(240));
               c.setBlockFormat(g);
               c.insertText(QStringLiteral("wcięty"));
           })
        << QList<QByteArray>{"\\pard\\fi-360\\li360\\ri720", "\\pard\\fi300\\li300\\sb120\\sa240 wci\\'eaty"};
    // The writer adds the left indent to each stop: 1440 + 720 gives \tx2160, 8352 + 720 gives
    // \tx9072 and the bar tab 3280 + 720 gives \tb4000, written in position order. The leader
    // string holds one character per stop in order: here none for the centred stop and \tldot for
    // the right one. The plain second paragraph gets a bare \pard; the expected "tabulator" stops
    // before the escaped letter.
    QTest::newRow("tab stops, leaders and a bar tab in an indented paragraph")
        << Build([](QTextCursor &c) {
               QTextBlockFormat f;
               f.setLeftMargin(px(720));
               // Positions count from the first line's start, the left indent here.
               f.setTabPositions({QTextOption::Tab(px(1440), QTextOption::CenterTab),
                                  QTextOption::Tab(px(8352), QTextOption::RightTab)});
               f.setProperty(rtf::TabLeaders, QStringLiteral("01"));
               f.setProperty(rtf::BarTabs, QVariant::fromValue(QList<qreal>{px(3280)}));
               c.setBlockFormat(f);
               c.insertText(QStringLiteral("\tŚrodek\t12"));
               c.insertBlock(QTextBlockFormat());
               c.insertText(QStringLiteral("bez\ttabulatorów"));
           })
        << QList<QByteArray>{"\\pard\\li720\\tqc\\tx2160\\tb4000\\tqr\\tldot\\tx9072\\f0\\fs24\\tab",
                             "\\pard bez\\tab tabulator"};
    // A bullet item carries both a \pntext group with the visible bullet and a tab, and a \*\pn
    // group describing the list; the bullet's font is added to the table as Symbol with
    // \fcharset2. The second item repeats only \pntext, and the paragraph after the list starts a
    // fresh \pard.
    QTest::newRow("bullets")
        << Build([](QTextCursor &c) {
               c.insertText(QStringLiteral("Lista:"));
               c.insertBlock(hanging(360));
               QTextListFormat lf;
               lf.setStyle(QTextListFormat::ListDisc);
               c.createList(lf);
               c.insertText(QStringLiteral("pierwszy"));
               c.insertBlock();
               c.insertText(QStringLiteral("drugi"));
               c.insertBlock(QTextBlockFormat());
               c.insertText(QStringLiteral("po liście"));
           })
        << QList<QByteArray>{"\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                             "\\fi-360\\li360 pierwszy\\par",
                             "\r\n{\\pntext\\f1\\'b7\\tab}drugi\\par", "{\\f1\\fnil\\fcharset2 Symbol;}",
                             "\\pard po li\\'9ccie"};
    // A decimal list is written with \pnlvlbody and \pndec, and each item's \pntext holds its own
    // number in the text font.
    QTest::newRow("numbered list")
        << Build([](QTextCursor &c) {
               c.setBlockFormat(hanging(360));
               QTextListFormat lf;
               lf.setStyle(QTextListFormat::ListDecimal);
               c.createList(lf);
               c.insertText(QStringLiteral("jeden"));
               c.insertBlock();
               c.insertText(QStringLiteral("dwa"));
           })
        << QList<QByteArray>{"\\pnlvlbody", "\\pndec", "{\\pntext\\f0 1.\\tab}", "{\\pntext\\f0 2.\\tab}"};
    // Column widths 100 and 200 px become cell right edges in twips: 100 × 15 = 1500 and (100 +
    // 200) × 15 = 4500. The loop walks cells row by row, so i = 3 is row 1, column 1.
    QTest::newRow("table")
        << Build([](QTextCursor &c) {
               c.insertText(QStringLiteral("przed"));
               QTextTableFormat tf;
               tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                             QTextLength(QTextLength::FixedLength, 200)});
               QTextTable *t = c.insertTable(2, 2, tf);
               const char *texts[] = {"A1", "B1", "A2", "żółw"};
               for (int i = 0; i < 4; ++i) {
                   QTextCursor cell = t->cellAt(i / 2, i % 2).firstCursorPosition();
                   cell.insertText(QString::fromUtf8(texts[i]));
               }
               c.movePosition(QTextCursor::End);
               c.insertText(QStringLiteral("po"));
           })
        << QList<QByteArray>{"\\trowd\\trgaph108\\cellx1500\\cellx4500", "\\intbl", "A1\\cell", "B1\\cell",
                             "\\row", "\\'bf\\'f3\\'b3w\\cell"};
    // \picw and \pich give the image's pixel size, \picwgoal and \pichgoal its shown size in twips
    // (12 × 15 and 8 × 15); the hex data starts on a new line after the group's header.
    QTest::newRow("picture")
        << Build([](QTextCursor &c) {
               c.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("img:1")),
                                         testImage());
               c.insertText(QStringLiteral("obraz: "));
               QTextImageFormat img;
               img.setName(QStringLiteral("img:1"));
               img.setWidth(12);
               img.setHeight(8);
               c.insertImage(img);
               c.insertText(QStringLiteral(" koniec"), QTextCharFormat());
           })
        << QList<QByteArray>{"{\\pict\\pngblip\\picw6\\pich4\\picwgoal180\\pichgoal120 \r\n89504e47"};
    QTest::newRow("characters outside CP1250")
        << Build([](QTextCursor &c) { c.insertText(QStringLiteral("→ 가 😀 ß")); })
        << QList<QByteArray>{"\\u8594? \\u-21504? \\u-10179?\\u-8704? \\'df"};
    // Backslash and braces get a backslash before them, a tab becomes \tab and U+2028 becomes
    // \line inside the same paragraph.
    QTest::newRow("RTF specials, tab and line break")
        << Build([](QTextCursor &c) { c.insertText(QStringLiteral("a\\b{c}\tdalej") + QChar(0x2028) + "nowa"); })
        << QList<QByteArray>{"a\\\\b\\{c\\}\\tab dalej\\line nowa"};
    QTest::newRow("font of another charset")
        << Build([](QTextCursor &c) {
               c.insertText(QStringLiteral("Жук ą"), charFormat([](auto &f) {
                                f.setFontFamilies(QStringList{QStringLiteral("Arial")});
                                f.setProperty(rtf::FontCharset, 204);
                            }));
           })
        << QList<QByteArray>{"{\\f1\\fnil\\fcharset204 Arial;}", "\\u1046?\\u1091?\\u1082? \\u261?"};
}

// On a missing fragment the message shows the whole output; then the output is read back, and the
// plain text and the summaries of both documents must be equal.
void TestRtfWriter::writesAndReadsBack()
{
    QFETCH(Build, build);
    QFETCH(QList<QByteArray>, expected);
    QTextDocument doc;
    makeDocument(doc, build);
    const QByteArray out = rtf::writeRtf(doc);
    for (const QByteArray &words : expected)
        QVERIFY2(out.contains(words), ("missing " + words + "\nin\n" + out).constData());

    QTextDocument back;
    rtf::ReadResult result;
    testsupport::readInto(back, out, &result);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    QCOMPARE(testsupport::summary(back), testsupport::summary(doc));
}

// Fifty paragraphs alike: paragraph and size words are written once because the state carries over
// from paragraph to paragraph. \b0 comes only when a plain run follows a bold one, so the last
// bold run, at the document's end, is never closed: 50 \b but 49 \b0.
void TestRtfWriter::wordsOnlyWhenStateChanges()
{
    QTextDocument doc;
    makeDocument(doc, [](QTextCursor &c) {
        for (int i = 0; i < 50; ++i) {
            if (i) c.insertBlock();
            c.insertText(QStringLiteral("akapit "), QTextCharFormat());
            c.insertText(QStringLiteral("gruby"), charFormat([](auto &f) { f.setFontWeight(QFont::Bold); }));
        }
    });
    const QByteArray out = rtf::writeRtf(doc);
    QCOMPARE(out.count("\\pard"), 1);
    QCOMPARE(out.count("\\fs24"), 1);
    QCOMPARE(out.count("\\b "), 50);
    QCOMPARE(out.count("\\b0"), 49);
    QCOMPARE(out.count("\\par\r\n"), 50);
}

// Long bold and plain runs, a picture and 500 letters in one paragraph: every line must end with
// CR LF, hold no other CR and stay within 260 bytes with its CR, so text and picture data are
// broken across lines.
void TestRtfWriter::linesEndWithCrLfAndStayShort()
{
    QTextDocument doc;
    makeDocument(doc, [](QTextCursor &c) {
        c.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("img:1")), testImage());
        for (int i = 0; i < 200; ++i)
            c.insertText(QStringLiteral("Zażółć gęślą jaźń, "),
                         charFormat([i](auto &f) { f.setFontWeight(i % 3 ? QFont::Normal : QFont::Bold); }));
        QTextImageFormat img;
        img.setName(QStringLiteral("img:1"));
        img.setWidth(6);
        img.setHeight(4);
        c.insertImage(img);
        c.insertText(QString(500, QLatin1Char('x')));
    });
    const QByteArray out = rtf::writeRtf(doc);
    QVERIFY(out.endsWith("\r\n"));
    const QList<QByteArray> lines = out.split('\n');
    // The output ends with "\r\n", so the split leaves an empty last piece, which the loop skips.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QVERIFY2(lines.at(i).endsWith('\r'), lines.at(i).constData());
        QVERIFY2(lines.at(i).size() <= 260, lines.at(i).constData());
        QVERIFY(!lines.at(i).chopped(1).contains('\r'));
    }
    QTextDocument back;
    testsupport::readInto(back, out);
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    QCOMPARE(testsupport::summary(back), testsupport::summary(doc));
}

// Writing from a cursor writes only the selected passage, without the page setup, and starts with
// the format of the paragraph that holds the selection's start.
void TestRtfWriter::selection()
{
    QTextDocument doc;
    makeDocument(doc, [](QTextCursor &c) {
        c.insertText(QStringLiteral("Pierwszy akapit"));
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centred);
        c.insertText(QStringLiteral("Drugi "));
        c.insertText(QStringLiteral("ważny"), charFormat([](auto &f) { f.setFontWeight(QFont::Bold); }));
        c.insertBlock(QTextBlockFormat());
        c.insertText(QStringLiteral("Trzeci akapit"));
    });
    struct Case { int from, to; QString text; bool endsWithPar; };
    const int second = doc.findBlockByNumber(1).position();
    const int third = doc.findBlockByNumber(2).position();
    const Case cases[] = {
        {second + 3, third + 3, QStringLiteral("gi ważny\nTrz"), false},
        // Read as a whole document, the last \par ends its last paragraph.
        {second, third, QStringLiteral("Drugi ważny"), true},
        {second + 2, second + 4, QStringLiteral("ug"), false},
    };
    for (const Case &k : cases) {
        QTextCursor sel(&doc);
        sel.setPosition(k.from);
        sel.setPosition(k.to, QTextCursor::KeepAnchor);
        const QByteArray out = rtf::writeRtf(sel);
        QVERIFY2(!out.contains("Pierwszy") && !out.contains("akapit"), out.constData());
        QVERIFY2(!out.contains("\\paperw") && !out.contains("\\margl"), out.constData()); // pasted into another page
        QVERIFY2(out.contains("\\qc"), out.constData()); // the first paragraph keeps its look
        // The closing \par comes only when the selection ends at the start of a paragraph, having
        // taken in the break before it.
        QCOMPARE(out.contains("\\par\r\n}"), k.endsWithPar);
        QTextDocument back;
        testsupport::readInto(back, out);
        QCOMPARE(back.toPlainText(), k.text);
    }
}

// A passage is written from the block that holds its start to the one that
// holds its end, also when it starts inside a table or just after one.
void TestRtfWriter::selectionAroundATable()
{
    QTextDocument doc;
    makeDocument(doc, [](QTextCursor &c) {
        c.insertText(QStringLiteral("Przed"));
        c.insertBlock();
        QTextTable *table = c.insertTable(1, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Lewa"));
        table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Prawa"));
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("Po tabeli"));
        c.insertBlock();
        c.insertText(QStringLiteral("Koniec"));
    });
    const QString all = doc.toPlainText();
    struct Case { QString from, to; QStringList in, out; };
    const Case cases[] = {
        // A table the passage reaches into is written whole.
        {QStringLiteral("ewa"), QStringLiteral(" tabeli"), {"Lewa", "Prawa", "Po"}, {"Przed", "tabeli", "Koniec"}},
        {QStringLiteral("Po tabeli"), QStringLiteral("niec"), {"Po tabeli", "Ko"}, {"Przed", "Lewa", "Prawa", "niec"}},
        {QStringLiteral("rzed"), QStringLiteral("ewa"), {"rzed", "Lewa"}, {"Przed", "Po"}},
    };
    for (const Case &k : cases) {
        QTextCursor sel(&doc);
        // Both ends are found by searching the document's plain text for the case's strings.
        sel.setPosition(int(all.indexOf(k.from)));
        sel.setPosition(int(all.indexOf(k.to)), QTextCursor::KeepAnchor);
        QTextDocument back;
        testsupport::readInto(back, rtf::writeRtf(sel));
        const QString text = back.toPlainText();
        for (const QString &in : k.in)
            QVERIFY2(text.contains(in), qPrintable(k.from + " → " + text));
        for (const QString &out : k.out)
            QVERIFY2(!text.contains(out), qPrintable(k.from + " → " + text));
    }
}

// An empty document still yields one paragraph with font and size, closed by \par, and that reads
// back as an empty document.
void TestRtfWriter::emptyDocument()
{
    QTextDocument doc;
    makeDocument(doc, [](QTextCursor &) {});
    const QByteArray out = rtf::writeRtf(doc);
    QVERIFY2(out.contains("\\pard\\f0\\fs24\\par\r\n}"), out.constData());
    QTextDocument back;
    rtf::ReadResult result;
    testsupport::readInto(back, out, &result);
    QVERIFY(result.ok);
    QVERIFY(back.isEmpty());

    QTextCursor nothing(&doc); // an empty selection of an empty document
    QVERIFY(rtf::looksLikeRtf(rtf::writeRtf(nothing)));
}

// An outer table of one row with a second table in one of its cells: the output holds one \row in
// all, and the text must still come back.
void TestRtfWriter::nestedTableKeepsText()
{
    QTextDocument doc;
    makeDocument(doc, [](QTextCursor &c) {
        QTextTable *outer = c.insertTable(1, 2);
        outer->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("zewnątrz"));
        QTextCursor inCell = outer->cellAt(0, 1).firstCursorPosition();
        inCell.insertText(QStringLiteral("nad"));
        QTextTable *inner = inCell.insertTable(1, 2);
        inner->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("w1"));
        inner->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("w2"));
    });
    const QByteArray out = rtf::writeRtf(doc);
    QCOMPARE(out.count("\\row"), 1);
    QTextDocument back;
    testsupport::readInto(back, out);
    // Lines are compared with empty ones left out, so only the non-empty paragraphs and their
    // order count.
    const auto words = [](const QTextDocument &d) { return d.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); };
    QCOMPARE(words(back), words(doc));
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
