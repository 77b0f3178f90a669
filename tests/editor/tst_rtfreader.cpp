// The RTF reader on small inline documents: text decoding, formatting, lists,
// tables, pictures, links, reading at a cursor, and bad input.

#include "DocumentSummary.h"

#include "editor/rtf/PlainTextExport.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfProperties.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// Drops a single trailing newline from the plain export, so the expected strings need no final
// "\n"; a second newline, if any, stays.
QString textOf(const QTextDocument &doc)
{
    QString text = rtf::toPlainText(doc);
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Reads at the start of the document through a new cursor, with the default read options.
rtf::ReadResult read(QTextDocument &doc, const QByteArray &rtfText)
{
    QTextCursor cursor(&doc);
    return rtf::readRtf(rtfText, cursor);
}

// The character format of the first occurrence of a word.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &word)
{
    // doc.find selects the word; a cursor's charFormat is that of the character before its
    // position, so moving to start + 1 gives the format of the word's first letter, not of
    // whatever precedes it. A word not found gives an empty format.
    const QTextCursor found = doc.find(word);
    if (found.isNull())
        return {};
    QTextCursor c(found);
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// Encodes a solid red picture as PNG and returns its hex digits, the form a \pict group carries in
// RTF text; picture() also turns it back into raw bytes for \bin.
QByteArray pngHex(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

} // namespace

// Reads small inline RTF documents and checks the text, formats, lists, tables, pictures and links
// the reader builds, and what it does with broken input.
class TestRtfReader : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void characterFormat();
    void paragraphFormat_data();
    void paragraphFormat();
    void tabStops_data();
    void tabStops();
    void tabStopsLineUp();
    void everyParagraphKeepsItsStops();
    void legacyLists();
    void numberLabels_data();
    void numberLabels();
    void listTable();
    void bulletSigns_data();
    void bulletSigns();
    void table();
    void picture();
    void hyperlink();
    void readsAtCursor();
    void plainFallback();
    void pathological_data();
    void pathological();
    void deepNesting();
    void fuzzRegressions();
};

void TestRtfReader::text_data()
{
    // Each row is the RTF bytes and the text textOf must give for them.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Polish letters in code page 1250")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'b9\\'ea\\'b3\\'9c\\'bf\\'9f\\'e6\\'f1\\'f3}")
        << QStringLiteral("ąęłśżźćńó");
    QTest::newRow("Polish capitals and the section sign")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'a5\\'ca\\'a3\\'8c\\'af\\'8f\\'c6\\'d1\\'d3 \\'a7 1}")
        << QStringLiteral("ĄĘŁŚŻŹĆŃÓ § 1");
    QTest::newRow("raw 8-bit bytes in code page 1250")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250 Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1}")
        << QStringLiteral("Zażółć gęślą jaźń");
    // The font's charset decides the code page of its bytes, not the document's \ansicpg: under
    // \f0 (charset 238) the escapes read as Polish letters, under \f1 (charset 0) as 1252.
    QTest::newRow("font charset 238 under code page 1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}"
                      "{\\f1\\fnil\\fcharset0 Arial;}}\\f0 \\'b3\\'f3d\\'9f {\\f1 \\'e9}}")
        << QStringLiteral("łódź é");
    // \deff1 makes f1 (charset 0) the default font, so the escapes before any \f read as 1252
    // despite \ansicpg1250; f2 (charset 1) and f3 (no charset) follow the document's page, as the
    // expected ą shows.
    QTest::newRow("font charset 0 is code page 1252 under code page 1250")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250\\deff1{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}"
                      "{\\f1\\fnil\\fcharset0 Arial;}{\\f2\\fnil\\fcharset1 Arial;}{\\f3 Arial;}}"
                      "\\'b9\\'e6\\'9c {\\f0 \\'b9\\'e6\\'9c} {\\f2 \\'b9} {\\f3 \\'b9} {\\f1 \\'b9\\'e9}}")
        << QStringLiteral("¹æœ ąćś ą ą ¹é");
    QTest::newRow("font code page overrides its charset")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0\\cpg1251 X;}}\\f0 \\'cf}")
        << QStringLiteral("П");
    QTest::newRow("\\u with the default fallback of one")
        << QByteArray("{\\rtf1\\ansi \\u322?\\u378?d\\u378 ?}") << QStringLiteral("łźdź");
    QTest::newRow("\\uc0 has no fallback")
        << QByteArray("{\\rtf1\\ansi\\uc0 \\u322 x}") << QStringLiteral("łx");
    QTest::newRow("\\uc2 skips two fallback bytes given as hex")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250\\uc2 \\u322\\'b3\\'b3x}") << QStringLiteral("łx");
    QTest::newRow("\\uc holds for its group only")
        << QByteArray("{\\rtf1\\ansi {\\uc2\\u322??}\\u322?x}") << QStringLiteral("łłx");
    QTest::newRow("the fallback ends at a group end")
        << QByteArray("{\\rtf1\\ansi\\uc3 {\\u322?}x}") << QStringLiteral("łx");
    QTest::newRow("negative \\u")
        << QByteArray("{\\rtf1\\ansi \\u-3913?}") << QString(QChar(0xF0B7));
    // -10179 + 65536 = 0xD83D and -9047 + 65536 = 0xDCA9, a high and a low surrogate that together
    // make U+1F4A9.
    QTest::newRow("surrogate pair")
        << QByteArray("{\\rtf1\\ansi \\u-10179?\\u-9047?!}") << QStringLiteral("\U0001F4A9!");
    // A high surrogate followed by text and not by a low surrogate is dropped.
    QTest::newRow("lone high surrogate dropped")
        << QByteArray("{\\rtf1\\ansi a\\u-10179?b}") << QStringLiteral("ab");
    // The fallback byte is given as an escape, so even a closing-brace byte is skipped as a
    // fallback and never ends the group.
    QTest::newRow("fallback that is a closing-brace escape")
        << QByteArray("{\\rtf1\\ansi \\u381\\'7d ok}") << QStringLiteral("Ž ok");
    QTest::newRow("code page 1251")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}") << QStringLiteral("При");
    // On the double-byte pages two escapes make one character.
    QTest::newRow("code page 932, two bytes per character")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << QStringLiteral("あい");
    QTest::newRow("code page 936")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}") << QStringLiteral("你好");
    QTest::newRow("code page 950")
        << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'a7\\'41}") << QStringLiteral("你");
    QTest::newRow("code page 949")
        << QByteArray("{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1}") << QStringLiteral("한");
    QTest::newRow("code page 1253") << QByteArray("{\\rtf1\\ansi\\ansicpg1253 \\'e1}") << QStringLiteral("α");
    QTest::newRow("code page 1254") << QByteArray("{\\rtf1\\ansi\\ansicpg1254 \\'fe}") << QStringLiteral("ş");
    QTest::newRow("code page 1257") << QByteArray("{\\rtf1\\ansi\\ansicpg1257 \\'e0}") << QStringLiteral("ą");
    QTest::newRow("code page 874") << QByteArray("{\\rtf1\\ansi\\ansicpg874 \\'a1}") << QStringLiteral("ก");
    QTest::newRow("\\pc is code page 437") << QByteArray("{\\rtf1\\pc \\'81}") << QStringLiteral("ü");
    QTest::newRow("\\pca is code page 850") << QByteArray("{\\rtf1\\pca \\'9b}") << QStringLiteral("ø");
    QTest::newRow("\\mac is Mac Roman") << QByteArray("{\\rtf1\\mac \\'8a}") << QStringLiteral("ä");
    // A lead byte of the double-byte page followed by a blank, not a trail byte, is read as a
    // single 1252 byte.
    QTest::newRow("a lone lead byte of a double-byte page reads as 1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg950 Copyright \\'a9 2004 \\'a7\\'41}")
        << QStringLiteral("Copyright © 2004 你");
    // A charset 2 font's bytes go to the private use area at 0xF000 plus the byte: a becomes
    // U+F061; after \f1 the same letters read as plain text.
    QTest::newRow("Symbol font glyphs in the private use area")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}{\\f1 Arial;}}\\f0 ab\\f1 ab}")
        << QStringLiteral("\uF061\uF062ab");
    QTest::newRow("unknown code page falls back to 1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg0 \\'e9}") << QStringLiteral("é");
    QTest::newRow("escaped braces and backslash")
        << QByteArray("{\\rtf1 \\{a\\}\\\\}") << QStringLiteral("{a}\\");
    QTest::newRow("special characters")
        << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\-\\_}")
        << QStringLiteral("—–•‘’“”\u00A0\u00AD\u2011");
    // The second \par leaves an empty paragraph, but the last \par adds no empty paragraph at the
    // end.
    QTest::newRow("paragraphs, an empty one kept, the last mark adds none")
        << QByteArray("{\\rtf1 A\\par\\par B\\par}") << QStringLiteral("A\n\nB");
    QTest::newRow("backslash before a line end is a paragraph mark")
        << QByteArray("{\\rtf1 A\\\nB}") << QStringLiteral("A\nB");
    QTest::newRow("line ends in the source are not text")
        << QByteArray("{\\rtf1 A\r\nB}") << QStringLiteral("AB");
    QTest::newRow("line break and tab")
        << QByteArray("{\\rtf1 A\\line B\\tab C}") << QStringLiteral("A\nB\tC");
    // A starred unknown destination is skipped whole, nested groups included; an unknown word
    // without the star is dropped alone and its group's text stays.
    QTest::newRow("unknown starred destination skipped")
        << QByteArray("{\\rtf1 {\\*\\madeup secret {nested}}shown}") << QStringLiteral("shown");
    QTest::newRow("unknown word without a star is ignored, its group shown")
        << QByteArray("{\\rtf1 {\\madeup shown}}") << QStringLiteral("shown");
    QTest::newRow("known destinations skipped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                      "{\\header H}{\\footer F}x}")
        << QStringLiteral("x");
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v b\\line}c}") << QStringLiteral("ac");
    // The footnote body is left out and its \chftn mark in the text is numbered 1.
    QTest::newRow("footnote left out, its mark numbered")
        << QByteArray("{\\rtf1 a{\\super\\chftn}{\\footnote{\\super\\chftn} note}c}")
        << QStringLiteral("a1c");
    QTest::newRow("field result shown, instruction not")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst PAGE }{\\fldrslt 7}}}") << QStringLiteral("7");
    // \bin4 takes the next four bytes raw after the blank that ends the word, so "{}\}" opens and
    // closes no group and b is read as text.
    QTest::newRow("\\bin data skipped")
        << QByteArray("{\\rtf1 a\\bin4 {}\\}b}") << QStringLiteral("ab");
    QTest::newRow("\\upr shows its Unicode part")
        << QByteArray("{\\rtf1 {\\upr{ansi}{\\*\\ud{uni}}}}") << QStringLiteral("uni");
    QTest::newRow("object shows its result")
        << QByteArray("{\\rtf1 {\\object\\objemb{\\*\\objdata 0102}{\\result shown}}}")
        << QStringLiteral("shown");
    // The inner cell is written inside \nesttableprops and still read; \itap1 then goes back to
    // the outer table.
    QTest::newRow("nested cells written inside the nested row properties are read")
        << QByteArray("{\\rtf1 \\trowd\\cellx2000\\intbl\\itap2{\\*\\nesttableprops\\trowd\\cellx500"
                      " inner\\nestcell\\nestrow}\\itap1 outer\\cell\\row}")
        << QStringLiteral("inner\n\nouter");
    QTest::newRow("\\caps keeps the letters, shown upper case by the format")
        << QByteArray("{\\rtf1 {\\caps abc}}") << QStringLiteral("abc");
    // Bytes escaped as \'00, \'0d and \'0a are dropped, not read as paragraph ends.
    QTest::newRow("control characters from escapes dropped")
        << QByteArray("{\\rtf1 a\\'00\\'0d\\'0ab}") << QStringLiteral("ab");
}

// The read must succeed before the text is compared.
void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    const rtf::ReadResult result = read(doc, rtf);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(textOf(doc), expected);
}

// Each word carries one property in a group of its own over the \f0\fs20 defaults, so formatOf
// sees that property alone.
void TestRtfReader::characterFormat()
{
    QTextDocument doc;
    const rtf::ReadResult result = read(doc,
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
        "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fcharset2 Symbol;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f0\\fs20 plain {\\b bold}{\\i italic}{\\ul under}{\\strike struck}{\\f1\\fs32 big}"
        "{\\cf1 red}{\\highlight2 marked}{\\cb1 shaded}{\\super sup}{\\sub low}{\\up6 raised}"
        "{\\caps capital}{\\ulw words}{\\ul\\ulnone none}{\\b\\plain reset}{\\b\\b0 unbold}{\\f2 S}}");
    QVERIFY2(result.ok, qPrintable(result.error));

    const QTextCharFormat plain = formatOf(doc, "plain");
    QCOMPARE(plain.fontFamilies().toStringList(), QStringList{"Arial"});
    QCOMPARE(plain.intProperty(rtf::FontCharset), 238);
    // \fs counts half-points: \fs20 is 10 pt.
    QCOMPARE(plain.fontPointSize(), 10.0);
    QCOMPARE(plain.fontWeight(), int(QFont::Normal));
    QVERIFY(!plain.fontItalic());
    QVERIFY(!plain.fontUnderline());
    QVERIFY(!plain.foreground().color().isValid() || plain.foreground().style() == Qt::NoBrush);

    QCOMPARE(formatOf(doc, "bold").fontWeight(), int(QFont::Bold));
    QVERIFY(formatOf(doc, "italic").fontItalic());
    QVERIFY(formatOf(doc, "under").fontUnderline());
    QVERIFY(formatOf(doc, "struck").fontStrikeOut());
    // A Symbol font's name is plain text, not Symbol glyphs.
    QCOMPARE(formatOf(doc, QString(QChar(0xF053))).fontFamilies().toStringList(), QStringList{"Symbol"});
    const QTextCharFormat big = formatOf(doc, "big");
    QCOMPARE(big.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QCOMPARE(big.intProperty(rtf::FontCharset), 0);
    // \fs32 gives 16 pt.
    QCOMPARE(big.fontPointSize(), 16.0);
    QCOMPARE(formatOf(doc, "red").foreground().color(), QColor(255, 0, 0));
    // \highlight2 takes entry 2 of the colour table and \cb1 entry 1; entry 0 is the empty one
    // before the first semicolon.
    QCOMPARE(formatOf(doc, "marked").background().color(), QColor(0, 0, 255));
    QCOMPARE(formatOf(doc, "shaded").background().color(), QColor(255, 0, 0));
    QCOMPARE(formatOf(doc, "sup").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatOf(doc, "low").verticalAlignment(), QTextCharFormat::AlignSubScript);
    QCOMPARE(formatOf(doc, "raised").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatOf(doc, "capital").fontCapitalization(), QFont::AllUppercase);
    QVERIFY(formatOf(doc, "words").fontUnderline());
    QVERIFY(!formatOf(doc, "none").fontUnderline());
    const QTextCharFormat reset = formatOf(doc, "reset");
    QCOMPARE(reset.fontWeight(), int(QFont::Normal));
    QCOMPARE(reset.fontPointSize(), 12.0); // \plain: 24 half-points, the default font
    QCOMPARE(reset.fontFamilies().toStringList(), QStringList{"Arial"});
    QCOMPARE(formatOf(doc, "unbold").fontWeight(), int(QFont::Normal));
}

void TestRtfReader::paragraphFormat_data()
{
    // The words go before the second of three paragraphs; the other columns are what its block
    // format must hold.
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");

    QTest::newRow("defaults") << QByteArray("\\pard") << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("centred") << QByteArray("\\qc") << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("right") << QByteArray("\\qr") << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("justified") << QByteArray("\\qj") << int(Qt::AlignJustify) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // Twips divide by 15 into pixels: \li720 is 48, \ri300 is 20 and \fi-360 is -24.
    QTest::newRow("hanging indent in twips / 15")
        << QByteArray("\\fi-360\\li720\\ri300") << int(Qt::AlignLeft) << 48.0 << 20.0 << -24.0 << 0.0 << 0.0;
    // \sb120 is 8 px and \sa240 is 16 px.
    QTest::newRow("space before and after")
        << QByteArray("\\sb120\\sa240") << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0 << 8.0 << 16.0;
    QTest::newRow("\\pard resets what came before")
        << QByteArray("\\qc\\li720\\pard") << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestRtfReader::paragraphFormat()
{
    QFETCH(QByteArray, words);
    QFETCH(int, alignment);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, first);
    QFETCH(double, before);
    QFETCH(double, after);
    QTextDocument doc;
    // The words come after "first\par", with a blank between them and the text of the second
    // paragraph.
    QVERIFY(read(doc, "{\\rtf1 first\\par " + words + " second\\par third}").ok);
    QCOMPARE(doc.blockCount(), 3);
    // Block 1 is the second paragraph, the one the words apply to.
    const QTextBlockFormat f = doc.findBlockByNumber(1).blockFormat();
    QCOMPARE(int(f.alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(f.leftMargin(), left);
    QCOMPARE(f.rightMargin(), right);
    QCOMPARE(f.textIndent(), first);
    QCOMPARE(f.topMargin(), before);
    QCOMPARE(f.bottomMargin(), after);
    // The properties stay with the paragraph that follows until \pard.
    QCOMPARE(doc.findBlockByNumber(2).blockFormat().leftMargin(), left);
}

void TestRtfReader::tabStops_data()
{
    QTest::addColumn<QByteArray>("words");   // before the first of three paragraphs
    QTest::addColumn<QStringList>("expected"); // the paragraphs' stops (DocumentSummary's notation)

    // The first two paragraphs share the stop; the third follows \pard and has none, hence the
    // empty entry.
    QTest::newRow("a left stop")
        << QByteArray("\\tx1440") << QStringList{"L1440", "L1440", ""};
    QTest::newRow("a signature line: right stop with a dot leader")
        << QByteArray("\\tqr\\tldot\\tx9072") << QStringList{"R9072/1", "R9072/1", ""};
    QTest::newRow("every kind and leader")
        << QByteArray("\\tqc\\tlhyph\\tx1000\\tqdec\\tlul\\tx2000\\tlth\\tx3000\\tlmdot\\tx4000\\tleq\\tx5000")
        << QStringList{"C1000/3 D2000,/4 L3000/5 L4000/2 L5000/6", "C1000/3 D2000,/4 L3000/5 L4000/2 L5000/6", ""};
    // \tqr and \tldot go with the stop at 1000 only; the stop at 2000 is a plain left stop.
    QTest::newRow("kind and leader belong to the next stop only")
        << QByteArray("\\tqr\\tldot\\tx1000\\tx2000") << QStringList{"R1000/1 L2000", "R1000/1 L2000", ""};
    QTest::newRow("a bar tab is no stop")
        << QByteArray("\\tb1500\\tx3000") << QStringList{"L3000 |1500", "L3000 |1500", ""};
    // The second \tx3000 with \tqr replaces the left stop at 3000, and the stops come out sorted.
    QTest::newRow("stops sorted, a position given again replaces its stop")
        << QByteArray("\\tx3000\\tx1000\\tqr\\tx3000") << QStringList{"L1000 R3000", "L1000 R3000", ""};
    // Stops are kept relative to where the first line starts, \li plus \fi = 720 - 360 = 360
    // twips: 720 becomes 360 and 7230 becomes 6870.
    QTest::newRow("positions count from the first line's start")
        << QByteArray("\\fi-360\\li720\\tx720\\tx7230") << QStringList{"L360 L6870", "L360 L6870", ""};
    // The \li720 after the stop moves it too: 1440 - 720 = 720.
    QTest::newRow("indents after the stops count too")
        << QByteArray("\\tx1440\\li720") << QStringList{"L720", "L720", ""};
}

void TestRtfReader::tabStops()
{
    QFETCH(QByteArray, words);
    QFETCH(QStringList, expected);
    QTextDocument doc;
    // The words come right after the first \pard, so they hold for "a\tab b" and for "c", until
    // the \pard before "d".
    const rtf::ReadResult result = read(doc, "{\\rtf1\\pard" + words + " a\\tab b\\par c\\par\\pard d\\par}");
    QVERIFY2(result.ok, qPrintable(result.error));
    QStringList stops;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        stops << testsupport::tabStops(b.blockFormat());
    QCOMPARE(stops, expected);
}

// A long document with a different stop in every paragraph (a price list,
// say) keeps each paragraph's own stop, the thousands-th too.
void TestRtfReader::everyParagraphKeepsItsStops()
{
    QByteArray rtf("{\\rtf1");
    // Paragraph i gets a right stop at 1000 + i, so the last one, i = 4999, must hold 5999.
    for (int i = 0; i < 5000; ++i)
        rtf += "\\pard\\tqr\\tx" + QByteArray::number(1000 + i) + " a\\tab b\\par";
    QTextDocument doc;
    QVERIFY(read(doc, rtf + "}").ok);
    QCOMPARE(testsupport::tabStops(doc.findBlockByNumber(0).blockFormat()), QStringLiteral("R1000"));
    QCOMPARE(testsupport::tabStops(doc.findBlockByNumber(4999).blockFormat()), QStringLiteral("R5999"));
}

// Where the text after a tab stands once laid out: at the stop, measured
// from the text column's edge as a word processor measures it.
void TestRtfReader::tabStopsLineUp()
{
    QTextDocument doc;
    // With no document margin, x positions start at the column's edge, where the stops are
    // measured from.
    doc.setDocumentMargin(0);
    QVERIFY(read(doc,
                 "{\\rtf1\\ansi\\ansicpg1250\\deflang1045{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}"
                 "\\pard\\tldot\\tx3402\\tx5670\\tqr\\tldot\\tx9070\\f0\\fs24\\tab\\tab\\tab\\par"
                 "\\pard\\tqc\\tx1701\\tqc\\tx7370\\tab Wynajmuj\\'b9cy\\tab Najemca\\par"
                 "\\pard\\fi-360\\li720\\tx720 1.\\tab Tekst\\par"
                 "\\pard\\li1440\\tqr\\tx4320 a\\tab 12,50\\par}").ok);
    // 800 px is wide enough for the right stop at 9070 twips (about 605 px) to fit on the line.
    doc.setTextWidth(800);
    doc.size(); // lays the document out
    // The x of a text position within its block, plus the layout's own x offset, so positions
    // count from the column's edge.
    const auto xAt = [&](int blockNumber, int pos) {
        const QTextBlock block = doc.findBlockByNumber(blockNumber);
        const QTextLine line = block.layout()->lineForTextPosition(pos);
        return line.cursorToX(pos) + block.layout()->position().x();
    };
    // 15 twips make one pixel.
    const auto px = [](int twips) { return twips / 15.0; };
    // Layout keeps positions in 64ths of a pixel.
    const auto near = [](double a, double b, double tolerance = 1 / 32.0) { return qAbs(a - b) <= tolerance; };
    // The dotted lines: to the left stop, on to the next one, then to the
    // right stop at the column's right edge.
    QVERIFY(near(xAt(0, 1), px(3402)));
    // The second tab ends at the stop at 5670 twips, 378 px.
    QVERIFY(near(xAt(0, 2), px(5670)));
    QVERIFY(near(xAt(0, 3), px(9070)));
    // The names centred under them.
    const QString names = doc.findBlockByNumber(1).text();
    // The first paragraph text starts with a tab at 0, so the search from 1 finds the tab between
    // the two names.
    const int second = int(names.indexOf(u'\t', 1));
    // A centred name's midpoint lies on its stop; half a pixel is allowed for the centring.
    QVERIFY(near((xAt(1, 1) + xAt(1, second)) / 2, px(1701), 0.5));
    QVERIFY(near((xAt(1, second + 1) + xAt(1, int(names.size()))) / 2, px(7370), 0.5));
    // A hanging number: its text starts at the left indent, where the
    // following lines start.
    QVERIFY(near(xAt(2, 3), px(720)));
    // A right stop in an indented paragraph ends the text at the stop.
    QVERIFY(near(xAt(3, int(doc.findBlockByNumber(3).text().size())), px(4320)));
}

void TestRtfReader::legacyLists()
{
    // What a rich-edit control writes for a bullet list and a numbered list.
    QTextDocument doc;
    // Two \pn lists: bullets from the Symbol font at \li720 \fi-360, then a decimal list from 3,
    // with \pntext groups giving each label as written.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fnil\\fcharset238 Calibri;}{\\f1\\fnil\\fcharset2 Symbol;}}"
        "\\pard Intro\\par"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 One\\par"
        "{\\pntext\\f1\\'B7\\tab}Two\\par"
        "\\pard Between\\par"
        "\\pard{\\pntext\\f0 3.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart3\\pndec{\\pntxta.}}"
        "\\fi-360\\li720 Three\\par{\\pntext\\f0 4.\\tab}Four\\par}";
    QVERIFY(read(doc, rtf).ok);
    // The export writes each item as four blanks, its label and the text.
    QCOMPARE(textOf(doc), QStringLiteral("Intro\n    • One\n    • Two\nBetween\n    3. Three\n    4. Four"));
    const QTextBlock one = doc.findBlockByNumber(1);
    QVERIFY(one.textList());
    QCOMPARE(one.textList()->format().style(), QTextListFormat::ListDisc);
    // "Two" has no \pard and no \pn of its own, so it stays in the list that "One" started.
    QCOMPARE(one.textList(), doc.findBlockByNumber(2).textList());
    QCOMPARE(one.blockFormat().leftMargin(), 48.0);
    // "Between" follows \pard and is in no list.
    QVERIFY(!doc.findBlockByNumber(3).textList());
    const QTextList *numbered = doc.findBlockByNumber(4).textList();
    QVERIFY(numbered);
    QCOMPARE(numbered->format().style(), QTextListFormat::ListDecimal);
    // \pnstart3 is kept as the ListStart property, and the list holds its two items.
    QCOMPARE(numbered->format().intProperty(rtf::ListStart), 3);
    QCOMPARE(numbered->count(), 2);
}

void TestRtfReader::numberLabels_data()
{
    QTest::addColumn<QByteArray>("numbering");
    QTest::addColumn<QString>("expected");
    // Each row gives the numbering words and the labels of the first two paragraphs, trimmed and
    // joined by " |", each with one blank after it.
    QTest::newRow("decimal from 9") << QByteArray("\\pndec\\pnstart9{\\pntxta .}") << QStringLiteral("9. |10. ");
    QTest::newRow("upper roman") << QByteArray("\\pnucrm\\pnstart3{\\pntxta )}") << QStringLiteral("III) |IV) ");
    QTest::newRow("lower roman") << QByteArray("\\pnlcrm\\pnstart8{\\pntxtb (}{\\pntxta )}")
                                 << QStringLiteral("(viii) |(ix) ");
    // Numbering from 26 with letters gives z, then aa.
    QTest::newRow("lower letters past z") << QByteArray("\\pnlcltr\\pnstart26{\\pntxta .}")
                                          << QStringLiteral("z. |aa. ");
    QTest::newRow("upper letters") << QByteArray("\\pnucltr{\\pntxta .}") << QStringLiteral("A. |B. ");
}

void TestRtfReader::numberLabels()
{
    QFETCH(QByteArray, numbering);
    QFETCH(QString, expected);
    QTextDocument doc;
    // The \pn group comes before the first paragraph with no \pard after it, so both paragraphs
    // are numbered.
    QVERIFY(read(doc, "{\\rtf1 {\\*\\pn\\pnlvlbody" + numbering + "}one\\par two\\par}").ok);
    const QString labels = rtf::listLabel(doc.findBlockByNumber(0)).trimmed() + u' ' + u'|'
        + rtf::listLabel(doc.findBlockByNumber(1)).trimmed() + u' ';
    QCOMPARE(labels, expected);
}

void TestRtfReader::listTable()
{
    QTextDocument doc;
    // List 100 has two levels and list 200 one bullet level; \ls1 and \ls2 reach them through the
    // override table, while \ls7 has no override at all.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
        "{\\*\\listtable{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}"
        "\\listid100}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1}\\listid200}}"
        "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid200\\listoverridecount0\\ls2}}"
        "{\\listtext 1.\\tab}\\pard\\ls1\\ilvl0 One\\par"
        "{\\listtext a)\\tab}\\pard\\ls1\\ilvl1 Sub\\par"
        "{\\listtext 2.\\tab}\\pard\\ls1\\ilvl0 Two\\par"
        "{\\listtext a)\\tab}\\pard\\ls1\\ilvl1 Again\\par"
        "\\pard Plain\\par"
        "{\\listtext \\'b7\\tab}\\pard\\ls2 Dot\\par"
        "{\\listtext 9.\\tab}\\pard\\ls7 No such list\\par}";
    QVERIFY(read(doc, rtf).ok);
    // The sublevel starts again at a) under "2. Two"; "No such list" reads as plain text.
    QCOMPARE(textOf(doc), QStringLiteral("    1. One\n        a) Sub\n    2. Two\n        a) Again\nPlain\n"
                                         "    • Dot\nNo such list"));
    // The second level (levelnfc4) must come out as lower-case letters.
    QCOMPARE(doc.findBlockByNumber(1).textList()->format().style(), QTextListFormat::ListLowerAlpha);
    QCOMPARE(doc.findBlockByNumber(5).textList()->format().style(), QTextListFormat::ListDisc);
}

// A level's own sign shows as the nearest bullet the editor draws.
void TestRtfReader::bulletSigns_data()
{
    // Each row is a level text (a length byte, then the sign) and the list style the sign must
    // come out as.
    QTest::addColumn<QByteArray>("levelText");
    QTest::addColumn<int>("style");
    QTest::newRow("bullet") << QByteArray("\\'01\\u8226 ?") << int(QTextListFormat::ListDisc);
    QTest::newRow("letter o") << QByteArray("\\'01o") << int(QTextListFormat::ListCircle);
    QTest::newRow("white bullet") << QByteArray("\\'01\\u9702 ?") << int(QTextListFormat::ListCircle);
    QTest::newRow("hyphen bullet") << QByteArray("\\'01\\uc0\\u8259 ") << int(QTextListFormat::ListCircle);
    QTest::newRow("en dash") << QByteArray("\\'01\\u8211 ?") << int(QTextListFormat::ListCircle);
    QTest::newRow("hyphen") << QByteArray("\\'01-") << int(QTextListFormat::ListCircle);
    // -3929 + 65536 = 61607, 0xF0A7, a character in the private use area.
    QTest::newRow("square in a symbol font") << QByteArray("\\'01\\u-3929 ?") << int(QTextListFormat::ListSquare);
    QTest::newRow("small square") << QByteArray("\\'01\\u9642 ?") << int(QTextListFormat::ListSquare);
    // An arrow shows as a disc.
    QTest::newRow("arrow") << QByteArray("\\'01\\u10146 ?") << int(QTextListFormat::ListDisc);
}

void TestRtfReader::bulletSigns()
{
    QFETCH(QByteArray, levelText);
    QFETCH(int, style);
    QTextDocument doc;
    const QByteArray rtf = "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext "
                           + levelText + ";}}\\listid1}}"
                           "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 Punkt\\par}";
    QVERIFY(read(doc, rtf).ok);
    const QTextList *list = doc.begin().textList();
    QVERIFY(list);
    QCOMPARE(int(list->format().style()), style);
}

void TestRtfReader::table()
{
    QTextDocument doc;
    // Two rows of two cells: "B\par B2" puts two paragraphs in one cell, and the second row's
    // second cell is empty.
    const QByteArray rtf =
        "{\\rtf1\\ansi Before\\par"
        "\\trowd\\cellx1500\\cellx3000\\pard\\intbl A\\cell B\\par B2\\cell\\row"
        "\\trowd\\cellx1500\\cellx3000\\pard\\intbl C\\cell\\cell\\row"
        "\\pard After\\par}";
    QVERIFY(read(doc, rtf).ok);
    QTextTable *table = nullptr;
    // The table is the child frame of the root frame; the last one found is kept.
    for (QTextFrame *frame : doc.rootFrame()->childFrames())
        table = qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    auto cellText = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        // The cell's text from its first to its last cursor position; selectedText separates
        // paragraphs by U+2029, replaced here by |.
        cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cur.selectedText().replace(QChar::ParagraphSeparator, u'|');
    };
    QCOMPARE(cellText(0, 0), QStringLiteral("A"));
    QCOMPARE(cellText(0, 1), QStringLiteral("B|B2"));
    QCOMPARE(cellText(1, 0), QStringLiteral("C"));
    QCOMPARE(cellText(1, 1), QString());
    // \cellx1500 gives the first column 1500 / 15 = 100 px.
    QCOMPARE(table->format().columnWidthConstraints().value(0).rawValue(), 100.0);
    // The export puts each cell on a line of its own, the empty cell as an empty line.
    QCOMPARE(textOf(doc), QStringLiteral("Before\nA\nB\nB2\nC\n\nAfter"));
}

void TestRtfReader::picture()
{
    QTextDocument doc;
    const QByteArray hex = pngHex(4, 3);
    QByteArray png = QByteArray::fromHex(hex);
    // Three pictures: the PNG as hex with a goal size, the same PNG as raw \bin bytes, and a
    // metafile.
    const QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal1500\\pichgoal750 " + hex
        + "}b{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}"
        + "{\\pict\\wmetafile8\\picw10\\pich10 0102030405}c}";
    const rtf::ReadResult result = read(doc, rtf);
    QVERIFY2(result.ok, qPrintable(result.error));
    QList<QTextImageFormat> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
        }
    }
    QCOMPARE(images.size(), 2); // the metafile is left out
    // \picwgoal1500 and \pichgoal750 give 100 by 50 px.
    QCOMPARE(images.at(0).width(), 100.0);
    QCOMPARE(images.at(0).height(), 50.0);
    QCOMPARE(images.at(1).width(), 4.0); // no goal size: the picture's own
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(images.at(0).name()));
    QCOMPARE(resource.value<QImage>().size(), QSize(4, 3));
    // Both PNG pictures hold the same bytes, so they share one resource name.
    QCOMPARE(images.at(0).name(), images.at(1).name()); // same picture, one resource
    QCOMPARE(textOf(doc), QStringLiteral("abc"));
}

void TestRtfReader::hyperlink()
{
    QTextDocument doc;
    // The first instruction quotes a target with a blank in it and a \o switch; the second has a
    // \l switch, which makes a link to an anchor in the document. The backslashes of the switches
    // are escaped in the RTF.
    QVERIFY(read(doc, "{\\rtf1 See {\\field{\\*\\fldinst{HYPERLINK \"http://example.com/a b\" \\\\o \"tip\"}}"
                      "{\\fldrslt{\\ul\\cf1 the site}}} and "
                      "{\\field{\\*\\fldinst HYPERLINK \\\\l \"part2\"}{\\fldrslt here}}.}").ok);
    QCOMPARE(textOf(doc), QStringLiteral("See the site and here."));
    const QTextCharFormat site = formatOf(doc, "site");
    QVERIFY(site.isAnchor());
    QCOMPARE(site.anchorHref(), QStringLiteral("http://example.com/a b"));
    QCOMPARE(formatOf(doc, "here").anchorHref(), QStringLiteral("#part2"));
    // The text between the two fields is no link.
    QVERIFY(!formatOf(doc, "and").isAnchor());
}

void TestRtfReader::readsAtCursor()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Start|End"));
    QTextCursor cursor(&doc);
    // Position 6 is right after the "|".
    cursor.setPosition(6);
    QVERIFY(rtf::readRtf("{\\rtf1 {\\b X}\\par Y\\par}", cursor).ok);
    // The last \par is kept because the read ends before "End", which thus becomes a paragraph of
    // its own.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Start|X\nY\nEnd"));
    QCOMPARE(formatOf(doc, "X").fontWeight(), int(QFont::Bold));
    // The whole read is one undo step.
    doc.undo();
    // One undo removes both paragraphs and the bold X.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Start|End"));

    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    QVERIFY(rtf::readRtf("{\\rtf1 more}", end).ok);
    // At the document's end "more" joins the last line, with no paragraph added.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Start|Endmore"));

    // A paragraph end read at the end of a line that is not the last one is
    // a real paragraph end: only at the end of the document is it dropped.
    QTextDocument lines;
    lines.setPlainText(QStringLiteral("abc\ndef"));
    QTextCursor lineEnd(&lines);
    lineEnd.setPosition(3);
    QVERIFY(rtf::readRtf("{\\rtf1 two\\par}", lineEnd).ok);
    // The \par after "two" makes a new, empty paragraph before the existing break to "def".
    QCOMPARE(lines.toPlainText(), QStringLiteral("abctwo\n\ndef"));
}

void TestRtfReader::plainFallback()
{
    // Leading blanks and line ends may come before "{\rtf"; text before it, or no input at all, is
    // not RTF.
    QVERIFY(rtf::looksLikeRtf("{\\rtf1 x}"));
    QVERIFY(rtf::looksLikeRtf(" \r\n{\\rtf"));
    QVERIFY(!rtf::looksLikeRtf("plain {\\rtf1}"));
    QVERIFY(!rtf::looksLikeRtf(""));

    QTextDocument doc;
    QTextCursor cursor(&doc);
    // sizeof - 1 drops only the literal's closing NUL and keeps the one inside; CR LF, CR and LF
    // each end a paragraph, giving four, and the text after the NUL is left out.
    static const char bytes[] = "Za\xbf\xf3\xb3\xe6\r\nB\rC\nD\0hidden";
    rtf::readPlainCp1250(QByteArray(bytes, sizeof bytes - 1), cursor);
    QCOMPARE(doc.blockCount(), 4);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Zażółć\nB\nC\nD"));
}

void TestRtfReader::pathological_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text"); // what must still be read (a prefix), or null

    // Each row gives the input, the expected ok flag, and a prefix the plain export must begin
    // with (a null string checks none).
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 {{{abc") << false << QStringLiteral("abc");
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 abc}}}") << false << QStringLiteral("abc");
    // "out" follows the document's last brace and must not be read.
    QTest::newRow("text after the document ignored") << QByteArray("{\\rtf1 in}out") << false << QStringLiteral("in\n");
    QTest::newRow("blanks after the document") << QByteArray("{\\rtf1 abc}\r\n\0") << true << QStringLiteral("abc");
    QTest::newRow("truncated after a backslash") << QByteArray("{\\rtf1 abc\\") << false << QStringLiteral("abc");
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 abc\\'4") << false << QStringLiteral("abc");
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 a\\'zzb}") << false << QStringLiteral("azzb");
    // 100000 nested groups, far past the depth at which deepNesting sees a warning: the text
    // inside is dropped and the read still succeeds.
    QTest::newRow("deep nesting")
        << QByteArray("{\\rtf1 top") + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "end}"
        << true << QStringLiteral("topend");
    QTest::newRow("deep nesting, never closed")
        << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') << false << QString();
    // Parameters past the range of int must read without failing; no text is checked.
    QTest::newRow("huge parameters")
        << QByteArray("{\\rtf1 \\fs99999999999\\li-99999999999\\sl99999999999\\cellx99999999999"
                      "\\uc99999999999\\u99999999999 x\\ls99999999999\\ilvl99999999 y\\par}")
        << true << QString();
    // A \bin count past the input's end fails, and the text before it is kept.
    QTest::newRow("\\bin longer than the input")
        << QByteArray("{\\rtf1 a\\bin999999999 xyz}") << false << QStringLiteral("a");
    // A negative \bin takes no bytes, so b is read as text.
    QTest::newRow("negative \\bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << true << QStringLiteral("ab");
    // A control word longer than 32 letters is an error, yet the text after it is still read.
    QTest::newRow("control word longer than 32 letters")
        << QByteArray("{\\rtf1 \\") + QByteArray(100, 'x') + " a}" << false << QStringLiteral("a");
    QTest::newRow("many bad escapes")
        << QByteArray("{\\rtf1 ") + QByteArray("\\'zz").repeated(100000) + "}" << false << QString();
    // Table words with no \trowd before them are dropped without failing.
    QTest::newRow("cells without a table row")
        << QByteArray("{\\rtf1 \\cell\\cell\\row\\row\\nestcell\\nestrow x}") << true << QString();
    QTest::newRow("a thousand columns")
        << QByteArray("{\\rtf1 \\trowd") + QByteArray("\\cellx1").repeated(1000) + "\\intbl"
                       + QByteArray("a\\cell").repeated(1000) + "\\row}"
        << true << QString();
    QTest::newRow("broken picture")
        << QByteArray("{\\rtf1 {\\pict\\pngblip\\picwgoal999999999 89504e470d0a1a0a0000}x}") << true
        << QStringLiteral("x");
    // Each repetition opens four groups, 1200 in all, none closed, so the read fails.
    QTest::newRow("nested fields and pictures")
        << QByteArray("{\\rtf1 ") + QByteArray("{\\field{\\*\\fldinst{\\field{\\pict ").repeated(300) << false
        << QString();
    // \ls1 is overridden by nothing and \ilvl8 names a level that does not exist; the text is read
    // all the same.
    QTest::newRow("list overrides pointing nowhere")
        << QByteArray("{\\rtf1 {\\*\\listoverridetable{\\listoverride\\ls1}}\\ls1\\ilvl8 a\\par}") << true
        << QStringLiteral("a");
    QTest::newRow("tens of thousands of different tab stops")
        << [] {
               QByteArray rtf("{\\rtf1 ");
               for (int i = 0; i < 40000; ++i)
                   rtf += "\\tqr\\tldot\\tx" + QByteArray::number(i) + (i % 50 == 0 ? " a\\par\\pard" : "");
               return rtf + "}";
           }()
        << true << QStringLiteral("a");
    QTest::newRow("empty") << QByteArray() << false << QString();
    // 65532 and 8233 are U+FFFC and U+2029, the object replacement and paragraph separator
    // characters QTextDocument uses for its own structure.
    QTest::newRow("structure characters in text")
        << QByteArray("{\\rtf1 a\\u65532?\\u64976?\\u8233?b}") << true << QString();

    // A fixed seed gives the same junk on every run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 8; ++round) {
        QByteArray junk("{\\rtf1 ");
        static const char *const pieces[] = {"{", "}", "\\", "\\'", "\\u", "\\bin", "\\par", "\\cell",
                                             "\\row", "\\intbl", "\\pict", "\\field", "\\*", "\\ls",
                                             "\\pn", "-", "9", " ", "ab", "\\trowd", "\\cellx", "\xb9"};
        for (int i = 0; i < 20000; ++i) {
            // One draw in four adds a random byte; the others add one of the pieces.
            if (random.bounded(4) == 0)
                junk.append(char(random.bounded(256)));
            else
                junk.append(pieces[random.bounded(int(std::size(pieces)))]);
        }
        // These rows expect a failure, but their ok flag is never checked: see pathological().
        QTest::newRow(qPrintable(QStringLiteral("random junk %1").arg(round))) << junk << false << QString();
    }
}

void TestRtfReader::pathological()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QTextDocument doc;
    const rtf::ReadResult result = read(doc, rtf);
    // The export runs for every row, failed or not, so a broken document shows as a crash or a
    // hang here.
    const QString plain = rtf::toPlainText(doc); // the document stays well formed
    // The outcome of random junk is not predicted, so only the other rows check ok, the error and
    // its position.
    if (!QByteArrayView(QTest::currentDataTag()).startsWith("random")) {
        QCOMPARE(result.ok, ok);
        if (!ok) {
            QVERIFY(!result.error.isEmpty());
            QVERIFY(result.errorPos >= 0);
        }
    }
    if (!text.isNull())
        QVERIFY2(plain.startsWith(text), qPrintable(plain.left(80)));
}

// Groups nested past the reader's limit: the text around them is read, the
// text inside is left out with a warning, and the input is never taken for
// something else.
void TestRtfReader::deepNesting()
{
    // 5000 groups nest around the inner word, past the reader's depth limit.
    QTextDocument doc;
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250 przed " + QByteArray(5000, '{') + "g\\'b3\\'eaboko"
        + QByteArray(5000, '}') + " po\\par}";
    const rtf::ReadResult result = read(doc, rtf);
    QVERIFY2(result.ok, qPrintable(result.error));
    // The groups past the limit give one warning in all, not one each.
    QCOMPARE(result.warnings.size(), 1);
    QVERIFY2(result.warnings.first().contains(QLatin1String("1000")), qPrintable(result.warnings.first()));
    // The two blanks are the one before the groups and the one after; the word inside is left out.
    QCOMPARE(textOf(doc), QStringLiteral("przed  po"));

    // Within the limit nothing is left out.
    QTextDocument shallow;
    // 998 groups inside the outer one stay within the limit, so nothing is dropped.
    const rtf::ReadResult within = read(shallow, "{\\rtf1 a" + QByteArray(998, '{') + "b" + QByteArray(998, '}') + "c}");
    QVERIFY(within.ok);
    QVERIFY(within.warnings.isEmpty());
    QCOMPARE(textOf(shallow), QStringLiteral("abc"));
}

void TestRtfReader::fuzzRegressions()
{
    // FOLIANTO_SOURCE_DIR locates the data folder of the source tree.
    const QString source = qEnvironmentVariable("FOLIANTO_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("FOLIANTO_SOURCE_DIR is not set; run the test through CTest");
    const QDir dir(source + QStringLiteral("/tests/editor/data/fuzz-regressions"));
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument doc;
        QTextCursor cursor(&doc);
        const QByteArray data = file.readAll();
        // Files that do not look like RTF go through the plain CP1250 reader. Nothing is compared:
        // the test passes as long as reading and exporting end without a crash or a hang.
        if (rtf::looksLikeRtf(data))
            rtf::readRtf(data, cursor);
        else
            rtf::readPlainCp1250(data, cursor);
        // The export walks the whole document; its result is not used.
        rtf::toPlainText(doc);
    }
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
