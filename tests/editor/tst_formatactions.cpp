// The formatting toolbar's commands and how it follows the caret.

#include "editor/DocumentFields.h"
#include "editor/FontList.h"
#include "editor/FormatActions.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "ui/ScriptedResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QTextCursor>
#include <QtTest>

using namespace richtext;

// Qt Test fixture whose init and cleanup run around every test function and every data row, so
// each test starts with a new toolbar, a new editor and new actions joining them. The dialogs they
// raise are recorded in m_dialogs for the tests to read back.
class TestFormatActions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void followsTheCaret();
    void styleButtonsChangeOnlyTheirFlag_data();
    void styleButtonsChangeOnlyTheirFlag();
    void alignmentGroupMayBeAllUp();
    void syncPressesTheAlignmentButton_data();
    void syncPressesTheAlignmentButton();
    void bulletsToggle();
    void sizeBoxShowsWithoutApplying();
    void sizeBoxAppliesUserChange();
    void fontListFollowsAndApplies();
    void fontListNamesFamiliesOnce();
    void fontListShowsAStandInsName();
    void copyAndPasteFormat();
    void pasteFormatBeforeAnyCopy();
    void undoFollowsTheHistory();
    void copyWholeDocument();
    void contextMenuCopiesWholeDocument();
    void allowEditing();

private:
    // "plain " + "bold italic" + " rest", 12 points, on one line.
    void fillSample();
    // Places the caret with no selection, then sends a Right key release; the tests use this
    // release as the event that makes the toolbar re-read the formatting under the caret.
    void caretAt(int pos) { m_editor->setSelection(pos, 0); QTest::keyRelease(m_editor, Qt::Key_Right); }
    QAction *button(const char *name) { return m_bar->button(QLatin1String(name)); }

    FormatToolBar *m_bar = nullptr;
    RichEdit *m_editor = nullptr;
    FormatActions *m_actions = nullptr;
    // Collects each dialog raised while m_useDialogs is alive; the copy tests read its texts() and
    // shown() entries.
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

// Order matters: FormatActions is given both widgets before Connect wires them, and the font list
// is filled so the combo has entries to show and select.
void TestFormatActions::init()
{
    m_bar = new FormatToolBar;
    m_editor = new RichEdit;
    m_actions = new FormatActions(m_bar, m_editor);
    // Every test below triggers toolbar actions or moves the caret and expects the other side to
    // follow, which relies on this call.
    m_actions->Connect();
    FontList::Fill(m_bar->fontList());
    m_bar->setEditingEnabled(true);
    // Emptied for each test, so copyWholeDocument can expect exactly one recorded text.
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
}

void TestFormatActions::cleanup()
{
    // Torn down in reverse order of init: the responder first, then FormatActions, then the two
    // widgets it was given.
    m_useDialogs.reset();
    delete m_actions;
    delete m_editor;
    delete m_bar;
}

// Offsets: "plain " covers 0 to 5, "bold italic" starts at 6 with length 11, and " rest" runs from
// 17 to 21, 22 characters in all. The second setSelection argument is a length. The size is set
// over the whole text first, so every character is 12 points.
void TestFormatActions::fillSample()
{
    m_editor->setPlainText(QStringLiteral("plain bold italic rest"));
    m_editor->setSelection(0, 22);
    m_editor->setSize(12);
    m_editor->setSelection(6, 11);
    m_editor->setStyle(StyleBold | StyleItalic);
    m_editor->setSelection(0, 0);
}

// Position 9 lies between the "l" and the "d" of "bold", inside the bold italic words; position 2
// is inside "plain".
void TestFormatActions::followsTheCaret()
{
    fillSample();
    caretAt(9);
    QVERIFY(button("TBBold")->isChecked());
    QVERIFY(button("TBItalic")->isChecked());
    QVERIFY(!button("TBUnderline")->isChecked());
    QCOMPARE(m_bar->sizeBox()->value(), 12);

    caretAt(2);
    QVERIFY(!button("TBBold")->isChecked());
    QVERIFY(!button("TBItalic")->isChecked());

    // A mouse press follows the caret too.
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor));
    m_editor->setSelection(10, 0);
    QTest::mousePress(m_editor->viewport(), Qt::LeftButton, {}, m_editor->cursorRect().center());
    QVERIFY(button("TBBold")->isChecked());
}

// Each row toggles one flag on text that is bold and italic, and expects the style bitmask that
// remains, e.g. italic off leaves StyleBold alone.
void TestFormatActions::styleButtonsChangeOnlyTheirFlag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected"); // style of the bold italic words afterwards
    QTest::newRow("italic off") << "TBItalic" << int(StyleBold);
    QTest::newRow("bold off") << "TBBold" << int(StyleItalic);
    QTest::newRow("underline on") << "TBUnderline" << int(StyleBold | StyleItalic | StyleUnderline);
}

void TestFormatActions::styleButtonsChangeOnlyTheirFlag()
{
    QFETCH(QString, name);
    fillSample();
    // The caret goes inside the styled words first so the buttons show bold and italic down; each
    // trigger then flips its flag from that state.
    caretAt(9);
    m_editor->setSelection(6, 11);
    m_bar->button(name)->trigger();
    QTEST(m_editor->style(), "expected");
    m_editor->setSelection(0, 5); // the plain word is untouched
    QCOMPARE(m_editor->style(), 0);
}

// The three alignment buttons allow at most one down but also none down. Triggering the button
// already down releases it and still applies its alignment.
void TestFormatActions::alignmentGroupMayBeAllUp()
{
    fillSample();
    button("TBMiddle")->trigger();
    QCOMPARE(m_editor->paraAlignment(), int(AlignCentre));
    QVERIFY(button("TBMiddle")->isChecked());
    button("TBRightJustify")->trigger();
    QCOMPARE(m_editor->paraAlignment(), int(AlignRight));
    QVERIFY(!button("TBMiddle")->isChecked());
    QVERIFY(button("TBRightJustify")->isChecked());
    // Clicking the button that is down releases it and still aligns.
    m_editor->setParaAlignment(AlignLeft);
    button("TBRightJustify")->trigger();
    QCOMPARE(m_editor->paraAlignment(), int(AlignRight));
    QVERIFY(!button("TBLeftJustify")->isChecked());
    QVERIFY(!button("TBMiddle")->isChecked());
    QVERIFY(!button("TBRightJustify")->isChecked());
}

// Justified text has no button, so that row expects the middle button, pressed by hand at the
// start, to stay down.
void TestFormatActions::syncPressesTheAlignmentButton_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("down"); // empty: the buttons stay as they were (middle down)
    QTest::newRow("left") << int(AlignLeft) << "TBLeftJustify";
    QTest::newRow("centre") << int(AlignCentre) << "TBMiddle";
    QTest::newRow("right") << int(AlignRight) << "TBRightJustify";
    QTest::newRow("justified") << int(AlignJustify) << "";
}

void TestFormatActions::syncPressesTheAlignmentButton()
{
    QFETCH(int, alignment);
    QFETCH(QString, down);
    fillSample();
    button("TBMiddle")->setChecked(true);
    m_editor->setParaAlignment(alignment);
    caretAt(3);
    const QString expected = down.isEmpty() ? QStringLiteral("TBMiddle") : down;
    // Exactly one of the three buttons is down, the expected one.
    for (const char *name : {"TBLeftJustify", "TBMiddle", "TBRightJustify"})
        QCOMPARE(button(name)->isChecked(), expected == QLatin1String(name));
}

// The second trigger removes the bullet, and the plain text is compared with its first state to
// show that the bullet never entered the text as characters. Each caretAt lets the button show the
// paragraph's current numbering.
void TestFormatActions::bulletsToggle()
{
    fillSample();
    const QString before = m_editor->plainText();
    button("TBOrder")->trigger();
    QCOMPARE(m_editor->numbering(), int(NumberingBullet));
    caretAt(1);
    QVERIFY(button("TBOrder")->isChecked());
    button("TBOrder")->trigger();
    QCOMPARE(m_editor->numbering(), int(NumberingNone));
    QCOMPARE(m_editor->plainText(), before);
    caretAt(1);
    QVERIFY(!button("TBOrder")->isChecked());
}

// "rest" (18, 4) becomes 120 points and "bold" (6, 4) 14 points, so the selection from 0 to 10
// spans 12- and 14-point text.
void TestFormatActions::sizeBoxShowsWithoutApplying()
{
    fillSample();
    m_editor->setSelection(18, 4);
    m_editor->setSize(120);
    m_editor->setSelection(6, 4);
    m_editor->setSize(14);
    // A keyboard selection over 12- and 14-point text keeps both sizes.
    m_editor->setSelection(0, 10);
    // A Shift+Right release is the keyboard selection event the toolbar follows.
    QTest::keyRelease(m_editor, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(m_bar->sizeBox()->value(), 12);
    m_editor->setSelection(7, 0);
    QCOMPARE(m_editor->size(), 14);
    // Text above the box's range shows as 100 and stays as it is.
    caretAt(20);
    QCOMPARE(m_bar->sizeBox()->value(), 100);
    m_editor->setSelection(19, 1);
    QCOMPARE(m_editor->size(), 120);
    // No typing into the box.
    QVERIFY(m_bar->sizeBox()->findChild<QLineEdit *>()->isReadOnly());
}

// Stepping up from 12 gives 13 on "plain" only; the "b" at 6 keeps 12.
void TestFormatActions::sizeBoxAppliesUserChange()
{
    fillSample();
    m_editor->setSelection(0, 5);
    QTest::keyRelease(m_editor, Qt::Key_Right, Qt::ShiftModifier);
    m_bar->sizeBox()->stepUp();
    QCOMPARE(m_editor->size(), 13);
    m_editor->setSelection(6, 1);
    QCOMPARE(m_editor->size(), 12);
}

// The font name is set in upper case; the combo must still select its own spelling of the family,
// and it selects nothing (index -1) for an unknown family.
void TestFormatActions::fontListFollowsAndApplies()
{
    QComboBox *fonts = m_bar->fontList();
    QVERIFY(fonts->count() > 0);
    const QString family = fonts->itemText(0);
    fillSample();
    m_editor->setSelection(0, 5);
    m_editor->setFontName(family.toUpper());
    caretAt(2);
    QCOMPARE(fonts->currentText(), family); // whole name, ignoring case
    m_editor->setFontName(QStringLiteral("No Such Font Here"));
    QTest::keyRelease(m_editor, Qt::Key_Right);
    QCOMPARE(fonts->currentIndex(), -1);

    m_editor->setSelection(6, 4);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
    // choice in the combo would emit it.
    fonts->setCurrentIndex(fonts->count() - 1);
    emit fonts->activated(fonts->count() - 1);
    QCOMPARE(m_editor->fontName(), fonts->itemText(fonts->count() - 1));
}

// One entry per family, without the foundry, in order.
void TestFormatActions::fontListNamesFamiliesOnce()
{
    // Sorting case-insensitively and dropping duplicates must leave the list unchanged. A "["
    // would show a "Family [Foundry]" name.
    QStringList families;
    for (int i = 0; i < m_bar->fontList()->count(); ++i)
        families << m_bar->fontList()->itemText(i);
    QVERIFY(!families.isEmpty());
    QStringList sorted = families;
    sorted.sort(Qt::CaseInsensitive);
    sorted.removeDuplicates();
    QCOMPARE(families, sorted);
    for (const QString &family : families)
        QVERIFY2(!family.contains(QLatin1Char('[')), qPrintable(family));
}

// A family fontconfig draws with a metric-compatible stand-in (the default
// Times New Roman with Liberation Serif, say) is shown as the document names
// it, and can be chosen again; a family drawn with the general fallback is not.
void TestFormatActions::fontListShowsAStandInsName()
{
    // Times New Roman is also the editor's default font, so the caret in fillSample's text reports
    // it. Missing from the list at first, it is inserted where case-insensitive order puts it,
    // which its two neighbours confirm.
    const QString standIn = QStringLiteral("Times New Roman");
    if (!FontList::IsAvailable(standIn))
        QSKIP("no stand-in for Times New Roman (fonts-liberation2 installs one)");
    QVERIFY(!FontList::IsAvailable(QStringLiteral("No Such Font Here")));
    QComboBox *fonts = m_bar->fontList();
    QCOMPARE(fonts->findText(standIn), -1);
    fillSample();
    caretAt(2);
    QCOMPARE(m_editor->fontName(), standIn);
    QCOMPARE(fonts->currentText(), standIn);
    const int index = fonts->currentIndex();
    QVERIFY(index == 0 || QString::compare(fonts->itemText(index - 1), standIn, Qt::CaseInsensitive) < 0);
    QVERIFY(index == fonts->count() - 1
            || QString::compare(fonts->itemText(index + 1), standIn, Qt::CaseInsensitive) > 0);

    // Shown again later, it is not added twice.
    const int count = fonts->count();
    caretAt(3);
    QCOMPARE(fonts->count(), count);
    QCOMPARE(fonts->currentText(), standIn);
}

// TBKopFor takes the format at the caret inside "source"; TBWklFor applies it to "target",
// replacing its style outright, so italic and underline give way to bold alone.
void TestFormatActions::copyAndPasteFormat()
{
    m_editor->setPlainText(QStringLiteral("source target"));
    m_editor->setSelection(0, 6);
    m_editor->setFontName(QStringLiteral("DejaVu Serif"));
    m_editor->setColor(Qt::red);
    m_editor->setSize(14);
    m_editor->setStyle(StyleBold);
    m_editor->setSelection(7, 6);
    m_editor->setStyle(StyleItalic | StyleUnderline);
    m_editor->setSelection(1, 0);
    button("TBKopFor")->trigger();
    m_editor->setSelection(7, 6);
    button("TBWklFor")->trigger();
    const CharAttributes a = m_editor->charAttributes();
    QCOMPARE(a.name, QStringLiteral("DejaVu Serif"));
    QCOMPARE(a.color, QColor(Qt::red));
    QCOMPARE(a.size, 14);
    QCOMPARE(a.style, int(StyleBold));
}

// Pasting before any copy applies a fixed default of MS Sans Serif at 8 points with no style,
// whatever the text had.
void TestFormatActions::pasteFormatBeforeAnyCopy()
{
    m_editor->setPlainText(QStringLiteral("text"));
    m_editor->setSelection(0, 4);
    m_editor->setStyle(StyleBold);
    button("TBWklFor")->trigger();
    QCOMPARE(m_editor->fontName(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(m_editor->size(), 8); // 11 pixels at 96 dpi
    QCOMPARE(m_editor->style(), 0);
}

// "Cofnij" is enabled exactly while there is a step to undo (and editing
// is on), and undoes it: the user's edit, or a filled field, which leaves
// the document unmodified and is a step all the same.
void TestFormatActions::undoFollowsTheHistory()
{
    // A freshly loaded document has nothing to undo, and a disabled QAction ignores trigger(). The
    // RTF escapes \{ and \} give literal braces in the text.
    QAction *undo = button("TBCofnij");
    m_editor->loadRtf("{\\rtf1\\ansi Najemca: \\{\\{Najemca\\}\\}.\\par}");
    QVERIFY(!undo->isEnabled());
    undo->trigger();
    QCOMPARE(m_editor->plainText(), QStringLiteral("Najemca: {{Najemca}}."));

    m_editor->setSelection(0, 0);
    QTest::keyClicks(m_editor, QStringLiteral("d"));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(m_editor->plainText(), QStringLiteral("Najemca: {{Najemca}}."));
    QVERIFY(!undo->isEnabled());

    // The field at index 0 is the {{Najemca}} placeholder. Even with the editor's signals blocked
    // and the document left unmodified, the fill must enable undo, and undo must bring the
    // placeholder back.
    DocumentFields fields;
    fields.scan(m_editor->document());
    {
        const QSignalBlocker held(m_editor); // as the pane fills
        fields.fill(0, QStringLiteral("Jan"));
    }
    QVERIFY(!m_editor->isModified());
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(m_editor->plainText(), QStringLiteral("Najemca: {{Najemca}}."));
    QVERIFY(!undo->isEnabled());

    // Off with editing, back with it while the history holds a step.
    QTest::keyClicks(m_editor, QStringLiteral("x"));
    // Disabling editing disables undo; enabling it again restores undo because the typed "x" is
    // still in the history.
    m_bar->setEditingEnabled(false);
    QVERIFY(!undo->isEnabled());
    m_bar->setEditingEnabled(true);
    QVERIFY(undo->isEnabled());
    // A new document has a history of its own.
    m_editor->loadRtf("{\\rtf1\\ansi inny\\par}");
    QVERIFY(!undo->isEnabled());
}

// The selection at (3, 4) is ignored: TBKopiuj puts the whole document on the clipboard as plain
// text and as text/rtf, collapses the selection to 0, and records a single notice.
void TestFormatActions::copyWholeDocument()
{
    m_editor->setPlainText(QStringLiteral("Pierwszy akapit\nDrugi akapit"));
    m_editor->setSelection(3, 4);
    button("TBKopiuj")->trigger();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QStringLiteral("Pierwszy akapit\nDrugi akapit"));
    QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));
    QCOMPARE(m_editor->selStart(), 0);
    QCOMPARE(m_editor->selLength(), 0);
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Dokument skopiowano")});
    QCOMPARE(m_dialogs.shown().last().what, ScriptedResponder::What::Notice);
}

// The editor's popup menu, found by object name, holds exactly the two actions in this order; the
// first copies the whole document without any selection.
void TestFormatActions::contextMenuCopiesWholeDocument()
{
    auto *menu = m_editor->findChild<QMenu *>(QStringLiteral("PopupMenuREdit"));
    QVERIFY(menu);
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << action->text();
    QCOMPARE(captions, (QStringList{"Kopiuj", "Wklej"}));
    m_editor->setPlainText(QStringLiteral("całość"));
    menu->actions().first()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("całość"));
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Dokument skopiowano")});
}

// Starting from a read-only editor and a disabled bar, Pozwledytowa1Click must restore editing and
// enable every action except TBCofnij, which follows the undo history.
void TestFormatActions::allowEditing()
{
    m_bar->setEditingEnabled(false);
    m_editor->setReadOnly(true);
    m_actions->Pozwledytowa1Click();
    QVERIFY(!m_editor->isReadOnly());
    QVERIFY(m_bar->isEnabled());
    for (QAction *action : m_bar->actions())
        if (action != button("TBCofnij")) // with nothing to undo yet
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
}

// QTEST_MAIN creates the application that the widgets and the clipboard need; the moc include
// supplies the Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(TestFormatActions)
#include "tst_formatactions.moc"
