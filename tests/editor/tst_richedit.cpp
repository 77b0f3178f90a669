// The document editor control: lines and positions, selection, attributes in
// the units its callers use, clipboard, files and the blob text form.

#include "DocumentSummary.h"

#include "editor/EditorRtf.h"
#include "editor/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextList>
#include <QtTest>

using namespace richtext;

namespace {

// CP1250 bytes of "Zażółć gęślą jaźń", CR LF, "§ 1".
const QByteArray polishCp1250("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1\r\n\xa7 1");

// A short document in the rich-edit dialect whose plain text, as editorToRtfLines checks, is
// "Tytuł gruby" then "Treść"; only "gruby" is bold, and it spans characters 6 to 10, which the
// copy, paste and append tests select.
QByteArray boldRtf()
{
    return "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Times New Roman;}}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs24 Tytu\\'b3 \\b gruby\\b0\\par\r\nTre\\'9c\\'e6\\par\r\n}\r\n";
}

// Writes the bytes unchanged, with no encoding step, so a test can hand the editor a file in a
// chosen code page; a failing QVERIFY returns only from this helper, so the test is marked failed
// but its caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each slot is one test run by QTEST_MAIN; a slot with a _data partner runs once per row that the
// partner adds, and reads that row's columns with QFETCH.
class TestRichEdit : public QObject {
    Q_OBJECT
private slots:
    void settings();
    void lines_data();
    void lines();
    void selection();
    void sizeAndHeight_data();
    void sizeAndHeight();
    void characterAttributes();
    void copyAndPasteFormat();
    void indents_data();
    void indents();
    void firstIndentKeepsLeft();
    void indentsKeepTabStopsOnThePage();
    void alignmentCodes_data();
    void alignmentCodes();
    void numberingToggleGivesParagraphBack();
    void copyPutsThreeKinds();
    void paste_data();
    void paste();
    void pasteSkipsUnreadableRtf();
    void loadPlainCp1250();
    void loadFailures_data();
    void loadFailures();
    void deepNestingIsNeverShownAsCode();
    void saveAndLoadFile();
    void appendKeepsFormatAndClipboard();
    void normaliseLines_data();
    void normaliseLines();
    void editorToRtfLines();
};

// A new control's defaults; the inactive highlight must match the active one, so a selection looks
// the same when the window loses focus.
void TestRichEdit::settings()
{
    RichEdit edit;
    QCOMPARE(edit.fontName(), QStringLiteral("Times New Roman"));
    QCOMPARE(edit.size(), 12);
    QCOMPARE(edit.style(), 0);
    QCOMPARE(edit.charset(), DefaultCharset);
    QVERIFY(!edit.tabChangesFocus());
    QCOMPARE(edit.palette().color(QPalette::Inactive, QPalette::Highlight),
             edit.palette().color(QPalette::Active, QPalette::Highlight));
    QTest::keyClicks(&edit, QStringLiteral("a"));
    // Tab must go into the text as a character rather than move focus, which the tabChangesFocus
    // check above also requires.
    QTest::keyClick(&edit, Qt::Key_Tab);
    QCOMPARE(edit.plainText(), QStringLiteral("a\t"));
}

void TestRichEdit::lines_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("line");
    // "Ala ma kota" 0-10, separator 11, "Drugi" 12-16, separator 17,
    // empty line at 18, "Czwarty" 19-25.
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("separator belongs to its line") << 11 << 0;
    QTest::newRow("second line") << 12 << 1;
    QTest::newRow("empty line") << 18 << 2;
    QTest::newRow("last line") << 19 << 3;
    // 26 is the text length, one past the last character; it and any larger position map to the
    // last line, and a negative one to the first.
    QTest::newRow("end of text") << 26 << 3;
    QTest::newRow("past the end") << 500 << 3;
    QTest::newRow("negative") << -4 << 0;
}

void TestRichEdit::lines()
{
    QFETCH(int, pos);
    QFETCH(int, line);
    RichEdit edit;
    edit.setPlainText(QStringLiteral("Ala ma kota\nDrugi\n\nCzwarty"));
    QCOMPARE(edit.lineCount(), 4);
    QCOMPARE(edit.lineFromChar(pos), line);
    // Each line starts one past the previous line's separator: 0, then 11 + 1, then 17 + 1; the
    // empty third line starts and ends at 18, so the fourth starts at 19.
    const int starts[] = {0, 12, 18, 19};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(edit.lineIndex(i), starts[i]);
    // A line number past the last gives -1 instead of being clamped the way lineFromChar clamps
    // positions.
    QCOMPARE(edit.lineIndex(4), -1);
    QCOMPARE(edit.lineText(1), QStringLiteral("Drugi"));
    QCOMPARE(edit.lineText(2), QString());
    // Each separator counts as one character: 11 + 5 + 0 + 7 letters plus 3 separators make 26,
    // the same as the plain text's size.
    QCOMPARE(edit.plainText().size(), edit.textLength());
    QCOMPARE(edit.textLength(), 26);
}

void TestRichEdit::selection()
{
    RichEdit edit;
    // The next check expects \'a7 and \'b3 to come out as "§" and "ł", so the \ansicpg1250 code
    // page is applied, and the whole first line is bold.
    edit.loadRtf("{\\rtf1\\ansi\\ansicpg1250 \\b \\'a7 Rozdzia\\'b3\\b0\\par dalej}");
    QCOMPARE(edit.plainText(), QStringLiteral("§ Rozdział\ndalej"));

    // Start 2 skips "§ ", so 8 characters cover just the word.
    edit.setSelection(2, 8);
    QCOMPARE(edit.selStart(), 2);
    QCOMPARE(edit.selLength(), 8);
    QCOMPARE(edit.selectedText(), QStringLiteral("Rozdział"));

    // Numbering a first line the way composition does: the replaced text
    // keeps the look of what it replaces.
    edit.setSelection(edit.lineIndex(0), 1);
    edit.replaceSelection(QStringLiteral("§12"));
    QCOMPARE(edit.lineText(0), QStringLiteral("§12 Rozdział"));
    // Character 1 lies inside the inserted "§12", which must be bold like the "§" it replaced.
    edit.setSelection(1, 1);
    QVERIFY(edit.style() & StyleBold);

    // Moving the start leaves an empty selection at 3; setSelLength then extends it from that
    // start.
    edit.setSelStart(3);
    QCOMPARE(edit.selLength(), 0);
    edit.setSelLength(4);
    QCOMPARE(edit.selectedText(), QStringLiteral(" Roz"));
    edit.setSelection(10, 1000); // clamped to the text
    QCOMPARE(edit.selStart() + edit.selLength(), edit.textLength());
    // A negative start is clamped to 0 while the length is kept.
    edit.setSelection(-5, 2);
    QCOMPARE(edit.selStart(), 0);
    QCOMPARE(edit.selLength(), 2);

    edit.selectAll();
    QCOMPARE(edit.selLength(), edit.textLength());
    // CR LF in the replacement makes one line break, not two, so the text ends up with exactly two
    // lines.
    edit.replaceSelection(QStringLiteral("jeden\r\ndwa"));
    QCOMPARE(edit.lineCount(), 2);
}

// Each row goes from pixels to points as pixels × 72 / dpi and back as points × dpi / 72, using
// the height's magnitude when it is negative: 16 px at 96 dpi is 12 pt, and 20 px at 120 dpi is 20
// × 72 / 120 = 12 pt.
void TestRichEdit::sizeAndHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("back"); // the size in pixels again, rounded to the nearest
    QTest::newRow("16 px at 96 dpi") << 16 << 96 << 12 << 16;
    QTest::newRow("character height -16") << -16 << 96 << 12 << 16;
    QTest::newRow("-11 px rounds down") << -11 << 96 << 8 << 11;  // 8.25 pt; 10.67 px
    QTest::newRow("19 px rounds up") << 19 << 96 << 14 << 19;     // 14.25 pt; 18.67 px
    QTest::newRow("20 px at 120 dpi") << 20 << 120 << 12 << 20;
    QTest::newRow("zero keeps the size") << 0 << 96 << 0 << 0;
}

void TestRichEdit::sizeAndHeight()
{
    QFETCH(int, height);
    QFETCH(int, dpi);
    QFETCH(int, size);
    QFETCH(int, back);
    const QTextCharFormat f = heightModifier(height, dpi);
    QCOMPARE(int(f.fontPointSize()), size);
    // Height 0 sets no point size at all, so the format has no size to change, as the last row's
    // name says.
    QCOMPARE(f.hasProperty(QTextFormat::FontPointSize), size > 0);
    if (size > 0) // and back: points to pixels at the same dpi
        QCOMPARE(charAttributes(f, QFont(), Qt::black, dpi).height, back);
}

void TestRichEdit::characterAttributes()
{
    RichEdit edit;
    edit.setPlainText(QStringLiteral("jeden dwa trzy"));
    edit.setSelection(6, 3);
    edit.setFontName(QStringLiteral("Arial"));
    edit.setCharset(238);
    edit.setColor(QColor(255, 0, 0));
    edit.setSize(14);
    edit.setStyle(StyleBold | StyleStrikeOut);
    const CharAttributes a = edit.charAttributes();
    QCOMPARE(a.name, QStringLiteral("Arial"));
    QCOMPARE(a.charset, 238);
    QCOMPARE(a.color, QColor(255, 0, 0));
    QCOMPARE(a.size, 14);
    QCOMPARE(edit.screenDpi(), 96); // the offscreen test screen
    // The expected pixel height follows from the offscreen screen's 96 dpi checked just above.
    QCOMPARE(a.height, 19);         // 14 pt at 96 dpi: 18.67 px
    QCOMPARE(a.style, StyleBold | StyleStrikeOut);
    edit.setSize(0); // a size box at 0 does not make the text vanish
    QCOMPARE(edit.size(), 14);
    edit.setHeight(edit.height());
    QCOMPARE(edit.size(), 14);

    // Neighbours are untouched.
    edit.setSelection(0, 5);
    QCOMPARE(edit.style(), 0);
    // 12 is a new control's default size, which settings also checks.
    QCOMPARE(edit.size(), 12);

    // The insertion point: what is typed next takes the attributes.
    edit.setSelStart(edit.textLength());
    edit.setStyle(StyleItalic | StyleUnderline);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    // The typed x is now the last character, so a one-character selection there reads the
    // attributes it was given.
    edit.setSelection(edit.textLength() - 1, 1);
    QCOMPARE(edit.style(), StyleItalic | StyleUnderline);
}

void TestRichEdit::copyAndPasteFormat()
{
    RichEdit edit;
    edit.setPlainText(QStringLiteral("wzór cel"));
    edit.setSelection(0, 4);
    // The list gives, in order, name, charset, color, size, height and style, the same fields the
    // checks below read; height 0 leaves the size at 14.
    edit.setCharAttributes({QStringLiteral("Arial"), 238, QColor(255, 0, 0), 14, 0, StyleBold});
    const CharAttributes holder = edit.charAttributes();
    edit.setSelection(5, 3);
    // Giving the target other styles first shows that applying the held attributes replaces its
    // style instead of adding to it: only bold is left.
    edit.setStyle(StyleItalic | StyleUnderline);
    edit.setCharAttributes(holder);
    const CharAttributes got = edit.charAttributes();
    QCOMPARE(got.name, QStringLiteral("Arial"));
    QCOMPARE(got.charset, 238);
    QCOMPARE(got.color, QColor(255, 0, 0));
    QCOMPARE(got.size, 14);
    QCOMPARE(got.style, int(StyleBold));

    // The holder's start value: height -11 after 8 points.
    edit.setCharAttributes({QStringLiteral("MS Sans Serif"), 1, Qt::black, 8, -11, 0});
    // The expected size depends on the screen's dpi, so the dpi is checked before the size.
    QCOMPARE(edit.screenDpi(), 96);
    QCOMPARE(edit.size(), 8); // 11 px at 96 dpi: 8.25 pt
}

// Indents are in points: first is where the first line starts, left is how far the other lines sit
// past it, right is the right margin; RTF gets \li as first + left and \fi as -left, in twips of
// 20 per point, and pixels at 96 dpi are twips / 15. Row 4: \li (7 + 3) × 20 = 200, \fi -3 × 20 =
// -60, left margin 200 / 15 = 13.3 px.
void TestRichEdit::indents_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<double>("leftMarginPx");
    QTest::addColumn<double>("textIndentPx");
    QTest::addColumn<double>("rightMarginPx");
    QTest::newRow("start values 15/15/15") << 15 << 15 << 15 << QByteArray("\\fi-300\\li600\\ri300") << 40.0 << -20.0
                                           << 20.0;
    QTest::newRow("hanging bullet 0/18/0") << 0 << 18 << 0 << QByteArray("\\fi-360\\li360") << 24.0 << -24.0 << 0.0;
    QTest::newRow("first line in 18/-18/0") << 18 << -18 << 0 << QByteArray("\\pard\\fi360\\f0") << 0.0 << 24.0
                                            << 0.0;
    QTest::newRow("odd points 7/3/1") << 7 << 3 << 1 << QByteArray("\\fi-60\\li200\\ri20") << 200 / 15.0 << -4.0
                                      << 20 / 15.0;
}

void TestRichEdit::indents()
{
    QFETCH(int, first);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QByteArray, words);
    QFETCH(double, leftMarginPx);
    QFETCH(double, textIndentPx);
    QFETCH(double, rightMarginPx);
    RichEdit edit;
    edit.setPlainText(QStringLiteral("akapit"));
    // Left is set before first, yet both must read back as given, so setting first leaves left
    // where it was.
    edit.setLeftIndent(left);
    edit.setFirstIndent(first);
    edit.setRightIndent(right);
    QCOMPARE(edit.indents(), (ParaIndents{first, left, right}));
    const QTextBlockFormat f = edit.document()->begin().blockFormat();
    QCOMPARE(f.leftMargin(), leftMarginPx);
    QCOMPARE(f.textIndent(), textIndentPx);
    QCOMPARE(f.rightMargin(), rightMarginPx);
    const QByteArray out = edit.toRtf();
    QVERIFY2(out.contains(words), out.constData());

    // A fresh control reading the written RTF must give the same three points, so whole points
    // pass through twips without loss.
    RichEdit back;
    back.loadRtf(out);
    QCOMPARE(back.indents(), (ParaIndents{first, left, right}));
}

void TestRichEdit::firstIndentKeepsLeft()
{
    RichEdit edit;
    edit.loadRtf("{\\rtf1\\ansi\\pard\\fi-283\\li567\\ri0 tekst\\par}");
    QCOMPARE(edit.indents(), (ParaIndents{14, 14, 0})); // 284 and 283 twips, cut to points
    // Only the first line moves: 10 pt is 200 twips, and the 283 twips of left that are kept give
    // \li 200 + 283 = 483 with \fi unchanged.
    edit.setFirstIndent(10);
    QCOMPARE(edit.indents(), (ParaIndents{10, 14, 0}));
    QVERIFY(edit.toRtf().contains("\\fi-283\\li483")); // L kept to the twip
    // A negative left, which puts the other lines before the first line's start, is kept as given.
    edit.setLeftIndent(-5);
    QCOMPARE(edit.indents(), (ParaIndents{10, -5, 0}));
}

// A signature line's stops stand where the page has them, whatever the
// ruler does to the paragraph's indents.
void TestRichEdit::indentsKeepTabStopsOnThePage()
{
    RichEdit edit;
    edit.loadRtf("{\\rtf1\\ansi\\pard\\li0\\tldot\\tx3402\\tqr\\tldot\\tx9072 a\\tab b\\tab c\\par}");
    const QByteArray stops = "\\tldot\\tx3402\\tqr\\tldot\\tx9072";
    QVERIFY(edit.toRtf().contains(stops));
    edit.setLeftIndent(30);
    QVERIFY(edit.toRtf().contains(stops));
    edit.setFirstIndent(45);
    QVERIFY(edit.toRtf().contains(stops));
    // Left 30 pt is 600 twips and first 45 pt is 900, so \li is 900 + 600 = 1500 and \fi is -600,
    // while the tab stops are written unchanged.
    QVERIFY(edit.toRtf().contains("\\fi-600\\li1500"));
}

// Codes 0, 1 and 2 map to Qt's left, right and centre and to the RTF word written for each; left
// writes no \q word, so its row looks for \pard followed directly by the font.
void TestRichEdit::alignmentCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("qt");
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("0 left") << 0 << int(Qt::AlignLeft) << QByteArray("\\pard\\f0");
    QTest::newRow("1 right") << 1 << int(Qt::AlignRight) << QByteArray("\\qr");
    QTest::newRow("2 centre") << 2 << int(Qt::AlignHCenter) << QByteArray("\\qc");
}

void TestRichEdit::alignmentCodes()
{
    QFETCH(int, code);
    QFETCH(int, qt);
    QFETCH(QByteArray, word);
    RichEdit edit;
    edit.setPlainText(QStringLiteral("jeden\ndwa\ntrzy"));
    edit.setSelection(2, 8); // the first two paragraphs, up to the third's start
    // Centring first makes the left row (code 0) undo an alignment rather than just find the
    // default.
    edit.setParaAlignment(2);
    edit.setParaAlignment(code);
    QCOMPARE(edit.paraAlignment(), code);
    QCOMPARE(int(edit.document()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask), qt);
    // The third paragraph lies outside the selection and keeps the default left.
    QCOMPARE(edit.document()->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    QVERIFY2(edit.toRtf().contains(word), edit.toRtf().constData());
}

void TestRichEdit::numberingToggleGivesParagraphBack()
{
    RichEdit edit;
    edit.setPlainText(QStringLiteral("przed\nśrodek\npo"));
    // Two characters inside the second line select that paragraph alone, which the block 0 check
    // below confirms.
    edit.setSelection(edit.lineIndex(1), 2);
    edit.setParaAlignment(AlignCentre);
    edit.setLeftIndent(18);
    const QTextBlockFormat before = edit.document()->findBlockByNumber(1).blockFormat();
    const QByteArray rtfBefore = edit.toRtf();

    edit.setNumbering(NumberingBullet);
    QCOMPARE(edit.numbering(), int(NumberingBullet));
    const QTextList *list = edit.document()->findBlockByNumber(1).textList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
    QVERIFY(!edit.document()->findBlockByNumber(0).textList());
    // The bullet is written as the same \pntext group that the round-trip bullets row reads.
    QVERIFY(edit.toRtf().contains("{\\pntext\\f1\\'b7\\tab}"));
    // Turning on the bullet keeps the 18 pt left indent set just before.
    QCOMPARE(edit.indents().left, 18);

    edit.setNumbering(NumberingNone);
    QCOMPARE(edit.numbering(), int(NumberingNone));
    // Switching numbering off must restore the block format exactly, centring and indent included,
    // so the RTF matches byte for byte.
    QCOMPARE(edit.document()->findBlockByNumber(1).blockFormat(), before);
    QCOMPARE(edit.toRtf(), rtfBefore);
}

// Copy offers RTF, HTML and plain text together; the RTF holds only the selection with its bold,
// and none of the title before it.
void TestRichEdit::copyPutsThreeKinds()
{
    RichEdit edit;
    edit.loadRtf(boldRtf());
    edit.setSelection(6, 5); // "gruby"
    edit.copy();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));
    QVERIFY(data->hasHtml());
    QCOMPARE(data->text(), QStringLiteral("gruby"));
    const QByteArray rtfBytes = data->data(QStringLiteral("text/rtf"));
    QVERIFY(rtfBytes.contains("\\b gruby"));
    QVERIFY(!rtfBytes.contains("Tytu"));
}

// The rich kinds keep the bold of "gruby"; plain text drops it.
void TestRichEdit::paste_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keepsBold");
    QTest::newRow("rtf") << QStringLiteral("text/rtf") << true;
    QTest::newRow("html") << QStringLiteral("text/html") << true;
    QTest::newRow("plain") << QStringLiteral("text/plain") << false;
}

void TestRichEdit::paste()
{
    QFETCH(QString, kind);
    QFETCH(bool, keepsBold);
    RichEdit source;
    source.loadRtf(boldRtf());
    source.setSelection(6, 5);
    source.copy();
    // Offer only the one kind, as another program might.
    const QMimeData *all = QApplication::clipboard()->mimeData();
    // The clipboard takes ownership of the QMimeData given to setMimeData, so it is created with
    // new and not deleted here.
    auto *only = new QMimeData;
    // The chosen kind is copied out before setMimeData, because replacing the clipboard's data
    // deletes the object that all points to.
    only->setData(kind, all->data(kind));
    QApplication::clipboard()->setMimeData(only);

    RichEdit target;
    target.setPlainText(QStringLiteral("[]"));
    // The caret between the brackets is where the paste goes.
    target.setSelStart(1);
    target.paste();
    QCOMPARE(target.plainText(), QStringLiteral("[gruby]"));
    // Character 2 lies inside the pasted word, so its style shows whether bold came through.
    target.setSelection(2, 1);
    QCOMPARE(bool(target.style() & StyleBold), keepsBold);

    // A read-only control ignores paste and leaves the text as it was.
    target.setReadOnly(true);
    target.paste();
    QCOMPARE(target.plainText(), QStringLiteral("[gruby]"));
}

// The RTF kind is an unclosed group that the reader cannot take, so paste falls back to the plain
// text offered beside it.
void TestRichEdit::pasteSkipsUnreadableRtf()
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1 {");
    data->setText(QStringLiteral("zapas"));
    QApplication::clipboard()->setMimeData(data);
    RichEdit target;
    target.paste();
    QCOMPARE(target.plainText(), QStringLiteral("zapas"));
}

// A file that is not RTF is read as code page 1250 text with CR LF as one break; loading replaces
// the old text without marking it modified or leaving undo steps.
void TestRichEdit::loadPlainCp1250()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tekst.txt"));
    writeFile(path, polishCp1250);
    RichEdit edit;
    edit.setPlainText(QStringLiteral("stara treść"));
    edit.loadFromFile(path);
    QCOMPARE(edit.plainText(), QStringLiteral("Zażółć gęślą jaźń\n§ 1"));
    QVERIFY(!edit.isModified());
    QVERIFY(!edit.document()->isUndoAvailable());
}

void TestRichEdit::loadFailures_data()
{
    // A null plain value marks a row that must fail to load; an empty string marks one that loads
    // as empty text.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("plain"); // what is shown when it loads
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QString();
    QTest::newRow("broken RTF with NUL") << QByteArray("{\\rtf1\0\0\0", 9) << QString();
    QTest::newRow("RTF giving nothing is never shown as code") << QByteArray("{\\rtf1 {") << QString();
    QTest::newRow("empty") << QByteArray() << QStringLiteral("");
}

void TestRichEdit::loadFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, plain);
    RichEdit edit;
    edit.setPlainText(QStringLiteral("stara treść"));
    // On failure an error is thrown and the old text stays, so a bad stream never wipes what was
    // shown.
    if (plain.isNull()) {
        try {
            edit.loadRtf(bytes);
            QFAIL("no error");
        } catch (const RichEditError &e) {
            QCOMPARE(e.text(), QStringLiteral("Failed to Load Stream"));
        }
        QCOMPARE(edit.plainText(), QStringLiteral("stara treść"));
    } else {
        edit.loadRtf(bytes);
        QCOMPARE(edit.plainText(), plain);
    }

    // A missing file throws as well; only a non-empty message is required, not its wording.
    try {
        edit.loadFromFile(QStringLiteral("/nonexistent/dokument.rtf"));
        QFAIL("no error");
    } catch (const RichEditError &e) {
        QVERIFY(!e.text().isEmpty());
    }
}

// A snippet nested deeper than the reader goes: its text around the deep
// groups is shown, with a warning, and never its RTF code.
void TestRichEdit::deepNestingIsNeverShownAsCode()
{
    // 5000 groups open and 5000 close around the word, far past the 1000 levels the warning names.
    const QByteArray deep = QByteArray(5000, '{') + "g\\'b3\\'eaboko" + QByteArray(5000, '}');
    RichEdit edit;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nested more than 1000 deep")));
    RtfToEditor("{\\rtf1\\ansi\\ansicpg1250 przed " + deep + " po\\par}", edit);
    // The spaces on both sides of the deep groups stay while the word inside them is dropped,
    // which leaves two spaces in a row.
    QCOMPARE(edit.plainText(), QStringLiteral("przed  po"));

    // Nothing but deep groups: an empty snippet, not its code.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nested more than 1000 deep")));
    RtfToEditor("{\\rtf1" + deep + "}", edit);
    QCOMPARE(edit.plainText(), QString());

    // A byte-order mark before the RTF does not turn it into text either.
    edit.loadRtf("\xEF\xBB\xBF{\\rtf1\\ansi\\ansicpg1250 \\'b3\\'f3d\\'9f\\par}");
    QCOMPARE(edit.plainText(), QStringLiteral("łódź"));
}

void TestRichEdit::saveAndLoadFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dokument.rtf"));
    RichEdit edit;
    edit.loadRtf(boldRtf());
    edit.setSelection(0, 5);
    // The alignment change makes the summary compare paragraph formatting as well as the bold run.
    edit.setParaAlignment(AlignCentre);
    edit.saveToFile(path);
    RichEdit back;
    back.loadFromFile(path);
    QCOMPARE(testsupport::summary(*back.document()), testsupport::summary(*edit.document()));

    try {
        // The folder brak does not exist in the fresh temporary directory, so saving must throw.
        edit.saveToFile(dir.filePath(QStringLiteral("brak/dokument.rtf")));
        QFAIL("no error");
    } catch (const RichEditError &e) {
        QVERIFY(!e.text().isEmpty());
    }
}

void TestRichEdit::appendKeepsFormatAndClipboard()
{
    // The clipboard is set first, so the last check shows that appending does not pass through it.
    QApplication::clipboard()->setText(QStringLiteral("schowek"));
    RichEdit scratch;
    scratch.loadRtf(boldRtf());
    RichEdit doc;
    doc.appendRtf(scratch.toRtf());
    // Each append ends with a paragraph end, one character more than the scratch control's text.
    QCOMPARE(doc.textLength(), scratch.textLength() + 1);
    const int second = doc.textLength();
    doc.appendRtf(polishCp1250);
    QCOMPARE(doc.plainText(), QStringLiteral("Tytuł gruby\nTreść\nZażółć gęślą jaźń\n§ 1\n"));
    QCOMPARE(doc.lineFromChar(second), 2);
    doc.setSelection(6, 5);
    // Bold survives the append: characters 6 to 10 are still "gruby".
    QVERIFY(doc.style() & StyleBold);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("schowek"));

    // Bytes that are no text change nothing, and the control still edits.
    const QString before = doc.plainText();
    // This passes only if the call throws RichEditError.
    QVERIFY_THROWS_EXCEPTION(RichEditError, doc.appendRtf(QByteArray("\0\1\2", 3)));
    QCOMPARE(doc.plainText(), before);
    QSignalSpy changed(doc.document(), &QTextDocument::contentsChanged);
    doc.appendRtf("{\\rtf1 dalej}");
    QCOMPARE(doc.plainText(), before + QStringLiteral("dalej\n"));
    QVERIFY(changed.count() > 0); // no edit block was left open
    // One undo removes the whole append, so it was made as a single edit step.
    doc.undo();
    QCOMPARE(doc.plainText(), before);
}

// Every line end becomes CR LF, a lone CR or a lone LF counts as one end, a last line without an
// end gets one, and a NUL ends the input: "a\nb\0c\n" keeps only a and b.
void TestRichEdit::normaliseLines_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("mixed line ends") << QByteArray("a\rb\nc\r\nd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("final line end adds no line") << QByteArray("a\r\n") << QByteArray("a\r\n");
    QTest::newRow("empty lines kept") << QByteArray("\n\r\n") << QByteArray("\r\n\r\n");
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\n", 6) << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestRichEdit::normaliseLines()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(::normaliseLines(in), out);
}

void TestRichEdit::editorToRtfLines()
{
    RichEdit edit;
    RtfToEditor(boldRtf(), edit);
    QCOMPARE(edit.plainText(), QStringLiteral("Tytuł gruby\nTreść"));
    // Forty inserts at the start make the first paragraph long, and the checks below expect the
    // output to run to more than 5 lines.
    edit.setSelection(0, 0);
    for (int i = 0; i < 40; ++i)
        edit.replaceSelection(QStringLiteral("Długi akapit z polskimi literami ąęśćż. "));
    const QByteArray text = EditorToRtf(edit);
    QVERIFY(text.endsWith("}\r\n"));
    // Counting CR LF against both LF and CR shows that every line end in the output is a CR LF
    // pair and neither byte stands alone.
    QCOMPARE(text.count("\r\n"), text.count('\n'));
    QCOMPARE(text.count("\r\n"), text.count('\r'));
    QVERIFY(text.count("\r\n") > 5);

    RichEdit back;
    RtfToEditor(text, back);
    QCOMPARE(back.plainText(), edit.plainText());
    RtfToEditor(polishCp1250, back); // not RTF: plain text
    QCOMPARE(back.lineText(1), QStringLiteral("§ 1"));
}

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
