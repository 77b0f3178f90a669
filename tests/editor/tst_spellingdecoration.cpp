// The spelling check in the editor: which words get the red wavy underline
// and when, that it stays out of everything the document gives away (RTF,
// clipboard, PDF), the editor's menu over a marked word and its commands,
// the word being typed, and checking only what is on screen.

#include "editor/DocumentFiles.h"
#include "editor/FormatActions.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "editor/SpellingDecoration.h"
#include "core/FileNotes.h"
#include "lang/PolishDictionary.h"
#include "lang/SpellingService.h"
#include "lang/UserWordList.h"
#include "ui/DialogResponder.h"
#include "ui/ScriptedResponder.h"

#include <QAccessible>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Milliseconds (30 s) that settle() and the waits for suggestions allow. This is six times the 5 s
// default of QTRY_VERIFY, so a slow first load fails only after this long.
constexpr int Patience = 30000; // the dictionary's first load on a busy machine

// Keeps the order of markedWords() and repeats, so a comparison checks which words are marked, how
// often and in what order: a word misspelt twice gives two entries.
QStringList textsOf(const QList<SpellingDecoration::Word> &words)
{
    QStringList texts;
    for (const auto &w : words)
        texts << w.text;
    return texts;
}

// Leaves out hidden actions and writes each separator as "-", so a whole menu compares as one flat
// list such as {"Dodaj do słownika", "Pomiń", "-", "Kopiuj", "Wklej"}.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        if (a->isVisible())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// A pixel counts as red when its red channel is above 150 and exceeds both green and blue by more
// than 60. (200,100,100) counts; (200,150,100) does not, because red minus green is only 50. Black
// text and grey antialiasing fail the differences.
bool isRed(QRgb pixel)
{
    const QColor c(pixel);
    return c.red() > 150 && c.red() - c.green() > 60 && c.red() - c.blue() > 60;
}

// Converts to RGB32 first, so pixel() gives a QRgb for any source, whether a grabbed viewport or a
// PNG read from disk. A result of 0 means no mark was drawn.
int redPixels(const QImage &image)
{
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            count += isRed(rgb.pixel(x, y)) ? 1 : 0;
    return count;
}

// Where the red is drawn; empty when there is none.
QRect redArea(const QImage &image)
{
    // Starts as a null rectangle. OR-ing each red pixel's 1×1 rectangle into it grows it to their
    // bounding box, and it stays empty when no pixel is red.
    QRect area;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (isRed(rgb.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

// initTestCase() installs the dialog responder once for the run. init() builds a fresh window,
// editor, toolbar, actions, service and decoration for every slot, and cleanup() tears them down
// again. Each slot therefore starts with no marks and no undo history.
class TestSpellingDecoration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void marksUnknownWordsOnly();
    void onlyWhileEditingAndSwitchedOn();
    void marksStayOutOfTheDocument();
    void underlineAbsentFromPdf();
    void underlineFollowsTheWord();
    void menuOverAMarkedWord();
    void suggestionReplacesAsOneUndoStep();
    void ignoreAndAddToDictionary();
    void addToAListThatIsAFifo();
    void typedWordIsMarkedOnceLeft();
    void onlyWhatIsOnScreenIsChecked();

private:
    void setText(const QString &text);
    QPoint pointOf(int position) const;
    void settle();

    // Holds slownik.txt and the PDF files for the whole run. Each test's service opens the same
    // list path, so words written to it in one slot are still in the file for later slots.
    QTemporaryDir m_dir;
    // Records the dialogs that would have been shown; tests assert through shown() that none
    // appeared.
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
    // Parent of the toolbar, editor, actions and decoration, so resetting it deletes all of them.
    // The raw pointers below then dangle until the next init().
    std::unique_ptr<QWidget> m_window;
    RichEdit *m_editor = nullptr;
    FormatToolBar *m_toolBar = nullptr;
    FormatActions *m_actions = nullptr;
    // Not parented to the window. The decoration receives only its raw pointer, so cleanup()
    // destroys the window before this.
    std::unique_ptr<SpellingService> m_service;
    SpellingDecoration *m_spelling = nullptr;
};

void TestSpellingDecoration::initTestCase()
{
    // Skips every slot when pl_PL.dic is absent, since no mark could be produced without it.
    if (!QFileInfo::exists(PolishDictionary::folder() + QStringLiteral("/pl_PL.dic")))
        QSKIP("no Polish dictionary (package hunspell-pl)");
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
}

void TestSpellingDecoration::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 500);
    m_toolBar = new FormatToolBar(m_window.get());
    m_editor = new RichEdit(m_window.get());
    // The editor sits 40 px down, below the toolbar; cursorRect and viewport grabs are in the
    // editor's own coordinates.
    m_editor->setGeometry(0, 40, 700, 460);
    m_actions = new FormatActions(m_toolBar, m_editor, m_window.get());
    // Must run before setSpelling, so that contextMenuAt() is available to the tests.
    m_actions->Connect();
    m_service = std::make_unique<SpellingService>(m_dir.filePath(QStringLiteral("slownik.txt")));
    m_spelling = new SpellingDecoration(m_editor, m_service.get(), m_window.get());
    // Without this, contextMenuAt() would build the editor's menu with no spelling items.
    m_actions->setSpelling(m_spelling);
    m_window->show();
    // Layout, cursor rectangles and viewport grabs all need a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSpellingDecoration::cleanup()
{
    // Window first, then the service the decoration points into. Clearing m_dialogs makes shown()
    // start empty in the next slot.
    m_window.reset();
    m_service.reset();
    m_dialogs.clear();
}

void TestSpellingDecoration::setText(const QString &text)
{
    // Read-only is switched off after loading because marks are made only while the editor is
    // editable.
    m_editor->setPlainText(text); // one line a paragraph
    m_editor->setReadOnly(false);
}

QPoint TestSpellingDecoration::pointOf(int position) const
{
    QTextCursor c(m_editor->document());
    c.setPosition(position);
    QRect r = m_editor->cursorRect(c);
    return r.center() + QPoint(2, 0);
}

void TestSpellingDecoration::settle()
{
    // Polls isSettled() for up to Patience ms and fails the slot on timeout, so the assertions
    // after it see a finished check.
    QTRY_VERIFY_WITH_TIMEOUT(m_spelling->isSettled(), Patience);
}

void TestSpellingDecoration::marksUnknownWordsOnly()
{
    // Besides three misspellings, the text holds a date, words in capitals, A4, an e-mail address,
    // a web address and a {{…}} placeholder with a typo inside. None of these may be marked.
    setText(QStringLiteral("Umoowa najmu lokalu jest wazna od dnia 2024-01-01.\n"
                           "NIP, PESEL i A4 zostają; pisz na jan.kowalski@firma.pl lub www.norvex.pl.\n"
                           "Najemca {{Imię Nazwiskko}} oświadcza, że umoowa go wiąże."));
    settle();
    // The misspelt name inside {{ }} is absent from the list, and the two "umoowa" forms appear in
    // document order.
    QCOMPARE(textsOf(m_spelling->markedWords()), (QStringList{"Umoowa", "wazna", "umoowa"}));
    const SpellingDecoration::Word first = m_spelling->markedWords().first();
    // start and length are document positions: "Umoowa" starts at 0 and is 6 characters long.
    QCOMPARE(first.start, 0);
    QCOMPARE(first.length, 6);
}

void TestSpellingDecoration::onlyWhileEditingAndSwitchedOn()
{
    m_editor->loadRtf("Umoowa najmu");
    m_editor->setReadOnly(true);
    // loadRtf leaves the editor read-only here. The 50 ms wait gives any queued check time to run,
    // so the empty list shows that none ran.
    QVERIFY(!m_spelling->isActive());
    QTest::qWait(50);
    QVERIFY(m_spelling->markedWords().isEmpty());

    m_editor->setReadOnly(false);
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"Umoowa"});
    m_editor->setReadOnly(true); // a composition ends so
    // No settle() is needed: leaving editing drops the marks at once.
    QVERIFY(m_spelling->markedWords().isEmpty());
    m_editor->setReadOnly(false);
    settle();
    QCOMPARE(m_spelling->markedWords().size(), 1);

    // Switching spelling off clears the marks and makes markedWordAt() return an invalid word even
    // over the misspelt text; switching it on checks the text again.
    m_spelling->setEnabled(false);
    QVERIFY(!m_spelling->isActive());
    QVERIFY(m_spelling->markedWords().isEmpty());
    QVERIFY(!m_spelling->markedWordAt(pointOf(2)).isValid());
    m_spelling->setEnabled(true);
    settle();
    QCOMPARE(m_spelling->markedWords().size(), 1);
}

// Marks live in the view: the document's RTF, its HTML and the clipboard's
// copy are the same with and without them, and marking leaves the document
// unmodified.
void TestSpellingDecoration::marksStayOutOfTheDocument()
{
    setText(QStringLiteral("Umoowa najmu jest wazna."));
    // Switched off first, so the RTF and clipboard snapshots below are taken without marks.
    m_spelling->setEnabled(false);
    const QByteArray rtfWithout = m_editor->toRtf();
    m_editor->selectAll();
    m_editor->copy();
    // Reads the clipboard's RTF under the text/rtf MIME type, alongside its HTML.
    const QByteArray rtfCopyWithout = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
    const QString htmlCopyWithout = QApplication::clipboard()->mimeData()->html();
    m_spelling->setEnabled(true);
    settle();
    QCOMPARE(m_spelling->markedWords().size(), 2);
    QVERIFY(!m_editor->isModified());
    // Marking must not set the modified flag or push an undo step.
    QVERIFY(!m_editor->document()->isUndoAvailable());
    QCOMPARE(m_editor->toRtf(), rtfWithout);
    QVERIFY(!m_editor->toRtf().contains("\\ulwave"));
    // The selection from selectAll() is still in place, so this copies the same range as the first
    // copy.
    m_editor->copy();
    QVERIFY(!rtfCopyWithout.isEmpty());
    QCOMPARE(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")), rtfCopyWithout);
    QCOMPARE(QApplication::clipboard()->mimeData()->html(), htmlCopyWithout);
}

// The PDF is drawn from a copy of the document: no red line on its page,
// while the screen shows one.
void TestSpellingDecoration::underlineAbsentFromPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is missing");
    setText(QStringLiteral("Umoowa najmu jest wazna i niewazna i zupelnie blendna."));
    settle();
    QVERIFY(m_spelling->markedWords().size() >= 4);
    // Checked first so that zero red pixels on the PDF page proves the marks were left out, rather
    // than never drawn.
    QVERIFY2(redPixels(m_editor->viewport()->grab().toImage()) > 20, "the screen shows the marks");

    const QString pdf = m_dir.filePath(QStringLiteral("umowa.pdf"));
    DocumentFiles::WritePdf(*m_editor, pdf);
    QProcess render;
    // -singlefile writes only the first page as page.png, at 72 dpi.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, m_dir.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(60000));
    QImage page(m_dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    QCOMPARE(redPixels(page), 0);
}

// The line stays under its word as the text around it changes, and goes
// with the word.
void TestSpellingDecoration::underlineFollowsTheWord()
{
    setText(QStringLiteral("Umowa najmu lokalu.\nNajemca oddaje wazna klucze."));
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"wazna"});
    // The word's box, with room for the line below it.
    const auto wordRect = [&] {
        // Recomputed on every call because the word moves as text is inserted above and before it.
        // Five is the length of "wazna".
        const int start = m_editor->plainText().indexOf(QStringLiteral("wazna"));
        QTextCursor from(m_editor->document()), to(m_editor->document());
        from.setPosition(start);
        to.setPosition(start + 5);
        // Widened by 2 px on each side and 6 px below, where the wavy line is drawn.
        return m_editor->cursorRect(from).united(m_editor->cursorRect(to)).adjusted(-2, 0, 2, 6);
    };
    // Waits for the repaint after settling; a grab taken at once could still show nothing.
    QTRY_VERIFY(!redArea(m_editor->viewport()->grab().toImage()).isEmpty());
    QRect red = redArea(m_editor->viewport()->grab().toImage());
    QVERIFY2(wordRect().contains(red), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(red.x()).arg(red.y()).arg(red.width()).arg(red.height())));

    // A paragraph and words typed above and before it move it.
    QTextCursor c(m_editor->document());
    // The cursor starts at position 0, so the new paragraph goes above. NextBlock then moves it to
    // the start of the paragraph holding "wazna", and "Dopisek " is inserted before its first
    // word.
    c.insertText(QStringLiteral("Pierwszy akapit.\n"));
    c.movePosition(QTextCursor::NextBlock);
    c.insertText(QStringLiteral("Dopisek "));
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"wazna"});
    QTRY_VERIFY(wordRect().contains(redArea(m_editor->viewport()->grab().toImage())));
    // A new paragraph above pushes the word down, so the red area must now start lower than
    // before.
    QVERIFY(redArea(m_editor->viewport()->grab().toImage()).top() > red.top());

    // Deleted, it takes its line along.
    c.setPosition(m_editor->plainText().indexOf(QStringLiteral("wazna")));
    // NextWord with KeepAnchor selects from the start of "wazna" to the start of the next word, so
    // the word is removed along with its trailing space.
    c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    settle();
    QVERIFY(m_spelling->markedWords().isEmpty());
    // The mark must be gone from the screen too, not just from markedWords().
    QTRY_COMPARE(redPixels(m_editor->viewport()->grab().toImage()), 0);
}

void TestSpellingDecoration::menuOverAMarkedWord()
{
    setText(QStringLiteral("Wynajmujacy oddaje lokal."));
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"Wynajmujacy"});

    // Over a word spelt right: the editor's own items only.
    QMenu *menu = m_actions->contextMenuAt(pointOf(14));
    // Position 14 falls inside "oddaje", a known word, so no spelling items appear.
    QCOMPARE(menuTexts(menu), (QStringList{"Kopiuj", "Wklej"}));

    menu = m_actions->contextMenuAt(pointOf(3));
    // The first item is skipped because, while suggestions are still being looked up, it is the
    // "Szukam podpowiedzi…" placeholder.
    QCOMPARE(menuTexts(menu).mid(1), (QStringList{"Dodaj do słownika", "Pomiń", "-", "Kopiuj", "Wklej"}));
    QTRY_VERIFY_WITH_TIMEOUT(!menuTexts(menu).contains(QStringLiteral("Szukam podpowiedzi…")), Patience);
    const QStringList texts = menuTexts(menu);
    // The suggestions are the items before "Dodaj do słownika", so its index is their count; it
    // must be from 1 to 6.
    const qsizetype suggestions = texts.indexOf(QStringLiteral("Dodaj do słownika"));
    QVERIFY2(suggestions >= 1 && suggestions <= 6, qPrintable(texts.join(u'|')));
    QVERIFY2(texts.mid(0, suggestions).contains(QStringLiteral("Wynajmujący")), qPrintable(texts.join(u'|')));
    QCOMPARE(texts.mid(suggestions), (QStringList{"Dodaj do słownika", "Pomiń", "-", "Kopiuj", "Wklej"}));

    // What a screen reader hears for each item is its caption.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(menu);
    // Accessibility names are compared so that a suggestion's caption is what assistive tools read
    // out.
    QVERIFY(access);
    QStringList names;
    for (int i = 0; i < access->childCount(); ++i)
        if (QAccessibleInterface *child = access->child(i); child && child->role() != QAccessible::Separator)
            names << child->text(QAccessible::Name);
    QVERIFY2(names.contains(QStringLiteral("Dodaj do słownika")) && names.contains(QStringLiteral("Pomiń"))
                 && names.contains(QStringLiteral("Wynajmujący")),
             qPrintable(names.join(u'|')));

    // Asked again, the menu is built afresh: the same items, once.
    menu = m_actions->contextMenuAt(pointOf(3));
    // Equal to the first full list, so rebuilding neither doubles items nor brings back the
    // placeholder.
    QCOMPARE(menuTexts(menu), texts);
}

void TestSpellingDecoration::suggestionReplacesAsOneUndoStep()
{
    // The misspelt word is bold in the RTF, so the test can check that a replacement keeps the
    // word's format.
    m_editor->loadRtf("{\\rtf1\\ansi\\ansicpg1250 Lokal \\b wynajmujacy\\b0  oddaje.\\par}");
    m_editor->setReadOnly(false);
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"wynajmujacy"});
    const QString before = m_editor->plainText();

    // Position 8 lies inside "wynajmujacy", which starts at position 6.
    QMenu *menu = m_actions->contextMenuAt(pointOf(8));
    QTRY_VERIFY_WITH_TIMEOUT(!menuTexts(menu).contains(QStringLiteral("Szukam podpowiedzi…")), Patience);
    QAction *choice = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("wynajmujący"))
            choice = a;
    QVERIFY2(choice, qPrintable(menuTexts(menu).join(u'|')));
    // Triggering a suggestion replaces the whole marked word with that suggestion's text.
    choice->trigger();
    QCOMPARE(m_editor->plainText(), QStringLiteral("Lokal wynajmujący oddaje."));
    // In the word's own format.
    m_editor->setSelection(8, 1);
    // One character of the replaced word is selected, so style() reports the replacement's format,
    // which must still be bold.
    QVERIFY(m_editor->style() & richtext::StyleBold);
    settle();
    QVERIFY(m_spelling->markedWords().isEmpty());

    // One undo restores the misspelt word, and no step remains. So the replacement was a single
    // undo step and loading pushed none.
    m_editor->undo();
    QCOMPARE(m_editor->plainText(), before);
    QVERIFY(!m_editor->document()->isUndoAvailable());
}

void TestSpellingDecoration::ignoreAndAddToDictionary()
{
    setText(QStringLiteral("Xyzowski podpisał. Xyzowski zapłacił. Qwertowo leży blisko."));
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), (QStringList{"Xyzowski", "Xyzowski", "Qwertowo"}));

    // Position 2 is inside the first "Xyzowski".
    QMenu *menu = m_actions->contextMenuAt(pointOf(2));
    auto itemNamed = [&](const char *text) {
        for (QAction *a : menu->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    // "Pomiń" clears every occurrence of the word, both of them here, and writes nothing to the
    // user's list.
    itemNamed("Pomiń")->trigger();
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"Qwertowo"});
    QVERIFY(!ReadUserWords(m_service->userWordsFile()).words.contains(QStringLiteral("Xyzowski")));

    menu = m_actions->contextMenuAt(pointOf(m_editor->plainText().indexOf(QStringLiteral("Qwertowo")) + 2));
    // "Dodaj do słownika" writes the word to the user's list and clears its mark. The list then
    // holds exactly this word, and no dialog was used.
    itemNamed("Dodaj do słownika")->trigger();
    settle();
    QVERIFY(m_spelling->markedWords().isEmpty());
    QCOMPARE(ReadUserWords(m_service->userWordsFile()).words, QStringList{"Qwertowo"});
    QVERIFY(m_dialogs.shown().isEmpty());
}

// "Dodaj do słownika" with a FIFO where the list goes: refused at once (the
// window never waits on it), told in the status bar rather than in a box,
// and the word is known for the run all the same.
void TestSpellingDecoration::addToAListThatIsAFifo()
{
    const QString list = m_service->userWordsFile();
    // The list's path is replaced by a FIFO; mkfifo returns 0 on success.
    QFile::remove(list);
    QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    setText(QStringLiteral("Asdfgowo leży blisko."));
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"Asdfgowo"});

    // Watches the note board, which carries messages meant for the status bar.
    QSignalSpy notes(&privatefiles::Notes(), &privatefiles::NoteBoard::noted);
    QMenu *menu = m_actions->contextMenuAt(pointOf(2));
    QAction *add = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QString::fromUtf8(SpellingDecoration::AddText))
            add = a;
    QVERIFY(add);
    QElapsedTimer clock;
    clock.start();
    add->trigger();
    // Timed around the trigger alone: writing to a FIFO with no reader must be refused rather than
    // blocked on.
    QVERIFY2(clock.elapsed() < 2000, "the window must not wait on a FIFO");
    settle();
    QVERIFY(m_spelling->markedWords().isEmpty());
    QVERIFY(m_dialogs.shown().isEmpty());
    // Exactly one note and no dialog: the failure is reported only through the note board.
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().first().toString().startsWith(QStringLiteral("Nie można zapisać słownika użytkownika: ")),
             qPrintable(notes.first().first().toString()));
    // The FIFO must still be there; it is not replaced by a regular file.
    QVERIFY(QFileInfo(list).exists() && !QFileInfo(list).isFile());
    // Removed so that later slots find no FIFO at the list path.
    QFile::remove(list);
}

void TestSpellingDecoration::typedWordIsMarkedOnceLeft()
{
    setText(QStringLiteral("Umowa najmu"));
    settle();
    QVERIFY(m_spelling->markedWords().isEmpty());
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
    // After typing, the caret sits right after "umoowa", so that word is not marked yet.
    QTest::keyClicks(m_editor, QStringLiteral(" umoowa"));
    settle();
    QVERIFY(m_spelling->markedWords().isEmpty()); // the caret is still in it
    // The space moves the caret out of the word, and only then is it marked.
    QTest::keyClick(m_editor, Qt::Key_Space);
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"umoowa"});

    // Back into a marked word by typing: its mark waits again; out of it by
    // the arrow keys, it is marked again.
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    // The two Backspaces remove the space and the final "a", leaving the caret inside "umoow", so
    // its mark waits again.
    QTest::keyClick(m_editor, Qt::Key_Backspace);
    settle();
    QVERIFY(m_spelling->markedWords().isEmpty());
    // Home moves the caret to the start of the line and out of the word, so no typing is needed to
    // bring the mark back.
    QTest::keyClick(m_editor, Qt::Key_Home);
    settle();
    QCOMPARE(textsOf(m_spelling->markedWords()), QStringList{"umoow"});
}

void TestSpellingDecoration::onlyWhatIsOnScreenIsChecked()
{
    QStringList lines;
    // Every paragraph holds exactly one misspelling, "umoowa". The number of marks therefore
    // tracks how many paragraphs were checked, out of 3000.
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("Paragraf %1. Najemca zobowiązuje się płacić czynsz w terminie, umoowa trwa.").arg(i);
    setText(lines.join(u'\n'));
    settle();
    const QList<SpellingDecoration::Word> marked = m_spelling->markedWords();
    QVERIFY(!marked.isEmpty());
    // Fewer than 200 marks shows that only the paragraphs near the visible area were checked.
    QVERIFY2(marked.size() < 200, qPrintable(QString::number(marked.size())));
    // The last mark lies before the final paragraph, which is off screen at the start.
    QVERIFY(marked.last().start < m_editor->document()->lastBlock().position());
    QVERIFY(m_spelling->checkedBlockCount() < 200);

    // Moving to the end scrolls the view there, so the last paragraphs become the ones checked.
    m_editor->moveCursor(QTextCursor::End); // Ctrl+End
    settle();
    // Checking leaves the layout alone: the whole document is still laid out.
    QVERIFY(m_editor->document()->documentLayout()->blockBoundingRect(m_editor->document()->lastBlock()).height() > 0);
    const QList<SpellingDecoration::Word> after = m_spelling->markedWords();
    // After scrolling, the last mark is in the final paragraph. The limits of 400 allow the
    // earlier checks plus those at the end, but not the whole text.
    QVERIFY(after.last().start > m_editor->document()->lastBlock().position());
    QVERIFY(after.size() < 400);
    QVERIFY(m_spelling->checkedBlockCount() < 400);
}

QTEST_MAIN(TestSpellingDecoration)
#include "tst_spellingdecoration.moc"
