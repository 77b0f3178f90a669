// The schema composer's commands on a real database: loading the selectors,
// choosing a schema, composing, ranges, and the list commands.

#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// key(n) builds the stored key of snippet n, e.g. key(3) gives "K3DW", and entryOf(n) pairs that
// key with the name init stores for the same snippet, so expected lists can be written as
// entryOf(1), entryOf(3).
QString key(int n) { return QStringLiteral("K%1DW").arg(n); }
KeyedEntry entryOf(int n) { return {QStringLiteral("Wycinek %1").arg(n), key(n)}; }
// Tests compare the shown dialog texts against these two exactly: question is expected when
// choosing a schema over a composed document, recomposeQuestion when a list command would rebuild
// a document the user has edited.
const QString question = QStringLiteral("Zamienić treść dokumentu wg wybranego schematu?");
const QString recomposeQuestion = QString::fromUtf8(SchemaComposer::RecomposeQuestion);

// The commands that rebuild the document from a changed list.
enum class Recomposing { DeleteKey, CtrlUp, DropWithin, DropSnippet, Clear, InsertAll };
} // namespace

// Registering the enum lets it be a QTest data column, which editsAreNotLostSilently_data and
// QFETCH need.
Q_DECLARE_METATYPE(Recomposing)

class TestSchemaComposer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadFillsSelectors();
    void loadWithoutSchemasLeavesThemDisabled();
    void choosingComposesReadOnly();
    void noKeepsListAndDocument();
    void yesReplacesTheDocument();
    void deletedSnippetDropsOutAtNextComposition();
    void rangeFollowsTheSelection();
    void insertAllAndClear();
    void editsAreNotLostSilently_data();
    void editsAreNotLostSilently();
    void noQuestionWithoutAnEdit();
    void choosingASchemaAsksOnce();

private:
    void choose(const QString &schemaKey);
    void run(Recomposing command);
    void typeIntoDocument(const QString &text);

    // Each test gets a fresh reporter, database, window and widgets from init, so no state carries
    // between test functions.
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QWidget> m_window;
    SchemaComposer *m_composer = nullptr;
    RichEdit *m_doc = nullptr;
    FormatToolBar *m_bar = nullptr;
    // The composer reads these two fields through the lambdas given in init each time a command
    // runs, so a test can change m_snippetList just before insert-all and the command sees the new
    // list.
    KeyedEntries m_snippetList;
    KeyedEntry m_snippetSelected;
    // m_dialogs holds the scripted answers and the record of shown texts; the scope object in
    // m_useDialogs makes the code under test use it while it exists.
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

void TestSchemaComposer::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Five snippets under S1DS: odd n store a "Punkt" paragraph, even n a "Tekst" one; the
    // expected texts show the Punkt paragraphs numbered by their place in the document, so snippet
    // 5 reads §1 in S2DS but §3 after insert-all.
    for (int n = 1; n <= 5; ++n)
        LibraryRows::insertSnippet(key(n), QStringLiteral("Wycinek %1").arg(n), "S1DS", " ",
                                   LibraryRows::rtfOf({n % 2 ? QStringLiteral("\\'a7 Punkt %1").arg(n)
                                                             : QStringLiteral("Tekst %1").arg(n)}));
    // S2DS lists snippet 5, a key with no snippet row, then snippet 4; the missing key lets
    // choosingComposesReadOnly check that an absent snippet is skipped rather than reported.
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa najmu"), LibraryRows::schemaContent({key(1), key(2), key(3)}));
    LibraryRows::insertSchema("S2DS", QStringLiteral("Umowa sprzedaży"),
                              LibraryRows::schemaContent({key(5), "GONEDW", key(4)}));

    m_window = std::make_unique<QWidget>();
    m_composer = new SchemaComposer(m_window.get());
    m_doc = new RichEdit(m_window.get());
    // The document starts read-only; choosingComposesReadOnly turns editing on first to show that
    // composing turns it off again.
    m_doc->setReadOnly(true);
    m_bar = new FormatToolBar(m_window.get());
    m_composer->setDocument(m_doc, m_bar);
    m_snippetList.clear();
    m_snippetSelected = entryOf(5);
    // The toolbar is registered as the snippet drag source, so run(DropSnippet) drops
    // m_snippetSelected (snippet 5 by default) from it.
    m_composer->setSnippetList(m_bar, [this] { return m_snippetSelected; }, [this] { return m_snippetList; });
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    m_composer->LoadSchemaList();
}

void TestSchemaComposer::cleanup()
{
    // The responder scope ends before the widgets go, and the database is released only after the
    // window that used it.
    m_useDialogs.reset();
    m_window.reset();
    m_db.reset();
    m_reporter.reset();
}

// Selecting by key alone does not compose; CBSchemSelect is called directly to run the choice as
// the user's selection would.
void TestSchemaComposer::choose(const QString &schemaKey)
{
    QVERIFY(m_composer->CBSchem->SelectKey(schemaKey) >= 0);
    m_composer->CBSchemSelect();
}

void TestSchemaComposer::loadFillsSelectors()
{
    // init has already loaded once, and the spy is made after that, so a count of 1 covers only
    // this second load; its argument carries both schemas and nothing is selected afterwards.
    QSignalSpy loaded(m_composer, &SchemaComposer::schemasLoaded);
    m_composer->LoadSchemaList();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(qvariant_cast<KeyedEntries>(loaded.first().first()).size(), 2);
    QVERIFY(m_composer->CBSchem->isEnabled());
    QCOMPARE(m_composer->CBSchem->count(), 2);
    QCOMPARE(m_composer->CBSchem->currentIndex(), -1);
}

void TestSchemaComposer::loadWithoutSchemasLeavesThemDisabled()
{
    // With both schema rows deleted the reload leaves the selector empty and disabled.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSchema), {"S1DS"}));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSchema), {"S2DS"}));
    m_composer->LoadSchemaList();
    QVERIFY(!m_composer->CBSchem->isEnabled());
    QCOMPARE(m_composer->CBSchem->count(), 0);
}

void TestSchemaComposer::choosingComposesReadOnly()
{
    m_doc->setReadOnly(false);
    m_bar->setEditingEnabled(true);
    choose("S2DS");
    QVERIFY(m_dialogs.shown().isEmpty()); // an empty document asks nothing
    // The missing snippet is skipped; the others are listed in stored order.
    QCOMPARE(m_composer->LBSchem->entries(), (KeyedEntries{entryOf(5), entryOf(4)}));
    // Snippet 5 is the first Punkt paragraph, hence §1; one range per listed snippet, and
    // composing turns editing and the toolbar off though both were on.
    QVERIFY(m_doc->plainText().startsWith(QStringLiteral("§1 Punkt 5\nTekst 4")));
    QCOMPARE(m_composer->snippetRanges().size(), 2);
    QVERIFY(m_doc->isReadOnly());
    QVERIFY(!m_bar->isEnabled());
}

void TestSchemaComposer::noKeepsListAndDocument()
{
    choose("S1DS");
    const QString before = m_doc->plainText();
    m_dialogs.answerNo();
    choose("S2DS");
    // The document is not empty after the first choice, so the second asks; No keeps S1DS's three
    // entries and the text unchanged.
    QCOMPARE(m_dialogs.texts(), QStringList{question});
    QCOMPARE(m_composer->LBSchem->count(), 3);
    QCOMPARE(m_doc->plainText(), before);
}

void TestSchemaComposer::yesReplacesTheDocument()
{
    choose("S1DS");
    m_dialogs.answerYes();
    choose("S2DS");
    // Yes lists S2DS's two existing snippets and rebuilds the document from them.
    QCOMPARE(m_composer->LBSchem->count(), 2);
    QVERIFY(m_doc->plainText().startsWith(QStringLiteral("§1 Punkt 5")));
}

void TestSchemaComposer::deletedSnippetDropsOutAtNextComposition()
{
    choose("S1DS");
    // The snippet row is deleted under an already composed document; ComposeDocument rereads the
    // stored rows, so snippet 2 drops out of the list and the ranges with no report.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSnippet), {key(2)}));
    m_composer->ComposeDocument();
    QCOMPARE(m_composer->LBSchem->entries(), (KeyedEntries{entryOf(1), entryOf(3)}));
    QCOMPARE(m_composer->snippetRanges().size(), 2);
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestSchemaComposer::rangeFollowsTheSelection()
{
    choose("S1DS");
    m_composer->LBSchem->setCurrentRow(2); // selection change: LBSchemClick
    // Row 2 is snippet 3, the second Punkt paragraph after snippet 1, so its selected range reads
    // §2.
    QCOMPARE(m_doc->selectedText(), QStringLiteral("§2 Punkt 3"));
    m_composer->LBSchem->setCurrentRow(1);
    QCOMPARE(m_doc->selectedText(), QStringLiteral("Tekst 2"));
    // Ctrl+Down moves the entry and recomposes; the moved entry stays shown.
    QTest::keyClick(m_composer->LBSchem, Qt::Key_Down, Qt::ControlModifier);
    // Ctrl+Down moves snippet 2 below snippet 3; snippet 3 stays §2 because only Punkt paragraphs
    // are counted, and the selection still covers "Tekst 2" at its new place.
    QCOMPARE(m_composer->LBSchem->entries(), (KeyedEntries{entryOf(1), entryOf(3), entryOf(2)}));
    QCOMPARE(m_doc->selectedText(), QStringLiteral("Tekst 2"));
    QVERIFY(m_doc->plainText().startsWith(QStringLiteral("§1 Punkt 1\n§2 Punkt 3\nTekst 2")));
}

void TestSchemaComposer::insertAllAndClear()
{
    choose("S1DS");
    m_snippetList = {entryOf(2), entryOf(4), entryOf(5)};
    m_composer->Wstawwszystkiedoschematu1Click();
    // The list had 1, 2, 3 and the offered list 2, 4, 5: snippet 2 appears once and 4 and 5 follow
    // 3, giving five entries and five ranges.
    QCOMPARE(m_composer->LBSchem->entries(),
             (KeyedEntries{entryOf(1), entryOf(2), entryOf(3), entryOf(4), entryOf(5)}));
    QCOMPARE(m_composer->snippetRanges().size(), 5);
    QVERIFY(m_doc->plainText().contains(QStringLiteral("§3 Punkt 5")));

    // The document was composed but not edited, so clearing empties list, text and ranges without
    // a question.
    m_composer->Wyczy1Click();
    QCOMPARE(m_composer->LBSchem->count(), 0);
    QCOMPARE(m_doc->textLength(), 0);
    QVERIFY(m_composer->snippetRanges().isEmpty());
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestSchemaComposer::typeIntoDocument(const QString &text)
{
    m_doc->setReadOnly(false); // what "Pozwól edytować" does
    // The cursor goes to the end so the typed text is added after the composed snippets, not
    // inside a range.
    m_doc->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_doc, text);
    QVERIFY(m_doc->plainText().contains(text));
}

// The toolbar stands in for the snippet list as the drag source here.
void TestSchemaComposer::run(Recomposing command)
{
    // Each case changes the list: DropWithin moves the selected entry onto row 0, DropSnippet adds
    // m_snippetSelected from the toolbar source, and InsertAll offers snippet 4, which S1DS does
    // not list.
    SchemaListBox *list = m_composer->LBSchem;
    switch (command) {
    case Recomposing::DeleteKey: QTest::keyClick(list, Qt::Key_Delete); break;
    case Recomposing::CtrlUp: QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier); break;
    case Recomposing::DropWithin:
        list->LBSchemDragDrop(list, list->visualItemRect(list->item(0)).center());
        break;
    case Recomposing::DropSnippet:
        list->LBSchemDragDrop(m_bar, list->visualItemRect(list->item(0)).center());
        break;
    case Recomposing::Clear: m_composer->Wyczy1Click(); break;
    case Recomposing::InsertAll:
        m_snippetList = {entryOf(4)};
        m_composer->Wstawwszystkiedoschematu1Click();
        break;
    }
}

void TestSchemaComposer::editsAreNotLostSilently_data()
{
    // One row per command that rebuilds the document from a changed list; each must ask before an
    // edit is thrown away.
    QTest::addColumn<Recomposing>("command");
    QTest::newRow("Delete on the list") << Recomposing::DeleteKey;
    QTest::newRow("Ctrl+Up on the list") << Recomposing::CtrlUp;
    QTest::newRow("a drop within the list") << Recomposing::DropWithin;
    QTest::newRow("a drop from the snippet list") << Recomposing::DropSnippet;
    QTest::newRow("Wyczyść listę z wycinków") << Recomposing::Clear;
    QTest::newRow("Wstaw wszystkie do schematu") << Recomposing::InsertAll;
}

void TestSchemaComposer::editsAreNotLostSilently()
{
    QFETCH(Recomposing, command);
    // The window is shown and exposed so key clicks reach the widgets and item rectangles used by
    // the drops are laid out.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    choose("S1DS");
    // Row 1 is selected so Delete, Ctrl+Up and the drop within the list have an entry to act on;
    // selecting it must not count as an edit.
    m_composer->LBSchem->setCurrentRow(1);
    QVERIFY(!m_composer->documentChanged());
    typeIntoDocument(QStringLiteral("Dopisek"));
    QVERIFY(m_composer->documentChanged());
    const KeyedEntries entries = m_composer->LBSchem->entries();
    const QString text = m_doc->plainText();

    // With No every part stays as it was: the entries, the selected row, the typed text, editing
    // on and the changed flag set.
    m_dialogs.answerNo();
    run(command);
    QCOMPARE(m_dialogs.texts(), QStringList{recomposeQuestion});
    QCOMPARE(m_composer->LBSchem->entries(), entries);
    QCOMPARE(m_composer->LBSchem->selectedRow(), 1);
    QCOMPARE(m_doc->plainText(), text);
    QVERIFY(!m_doc->isReadOnly());
    QVERIFY(m_composer->documentChanged());

    // With Yes the question is asked a second time, the command goes through, and the rebuilt
    // document loses the typed word and the changed flag.
    m_dialogs.answerYes();
    run(command);
    QCOMPARE(m_dialogs.texts(), (QStringList{recomposeQuestion, recomposeQuestion}));
    QVERIFY(m_composer->LBSchem->entries() != entries);
    QVERIFY(!m_doc->plainText().contains(QStringLiteral("Dopisek")));
    // A composition leaves the document read-only; emptying it leaves its state.
    QCOMPARE(m_doc->isReadOnly(), m_composer->LBSchem->count() > 0);
    QVERIFY(!m_composer->documentChanged());
}

void TestSchemaComposer::noQuestionWithoutAnEdit()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    choose("S1DS");
    m_doc->setReadOnly(false); // editing allowed, nothing typed
    // Editing is allowed but nothing was typed, so none of the six commands asks; Clear runs last,
    // leaving the list empty.
    for (Recomposing command : {Recomposing::InsertAll, Recomposing::DropSnippet, Recomposing::DropWithin,
                                Recomposing::CtrlUp, Recomposing::DeleteKey, Recomposing::Clear}) {
        m_composer->LBSchem->setCurrentRow(1);
        run(command);
    }
    QVERIFY(m_dialogs.shown().isEmpty());
    QCOMPARE(m_composer->LBSchem->count(), 0);
    QVERIFY(!m_composer->documentChanged());
}

void TestSchemaComposer::choosingASchemaAsksOnce()
{
    choose("S1DS");
    typeIntoDocument(QStringLiteral("Dopisek"));
    m_dialogs.answerYes();
    choose("S2DS");
    // Yes on the schema question discards the edit too, so the recompose question is not asked on
    // top of it.
    QCOMPARE(m_dialogs.texts(), QStringList{question}); // its own question covers the edit
    QVERIFY(!m_doc->plainText().contains(QStringLiteral("Dopisek")));
    QVERIFY(!m_composer->documentChanged());
}

QTEST_MAIN(TestSchemaComposer)
#include "tst_schemacomposer.moc"
