// The snippet commands on a real database with scripted dialogs: what each
// refuses, the rows they store, rename, change and delete, and a connection
// lost in the middle of storing.

#include "tests/snippets/SnippetDesk.h"

#include "store/Tables.h"
#include "ui/CommandRunner.h"
#include "ui/DialogResponder.h"

#include <QRegularExpression>

namespace {

// One value per snippet command, so that data-driven rows can name the command under test and
// run() can dispatch it.
enum class Command { StoreNew, Change, Rename, Delete, DeleteAll, Cut, Find, FindFromSchema };

// Maps each Command to the click handler it stands for on SnippetCommands; the switch covers every
// enum value, so a new value without a case does nothing.
void run(SnippetCommands &c, Command command)
{
    switch (command) {
    case Command::StoreNew: c.ZapamitajjakonowyWycinekClick(); break;
    case Command::Change: c.ZmienWycinekClick(); break;
    case Command::Rename: c.ZmienazweWycinkaClick(); break;
    case Command::Delete: c.UsunWycinekClick(); break;
    case Command::DeleteAll: c.UsuwszystkieWycinkiClick(); break;
    case Command::Cut: c.Utwrzautomatyczniezdokumentu1Click(); break;
    case Command::Find: c.Znajdwycinek1Click(); break;
    case Command::FindFromSchema: c.Znajdwycinekzeschematu1Click(); break;
    }
}

// A three-line document whose heading holds a tab and a double space. Line one is 20 characters
// and its line break ends at 21, so a selection of 0..34 covers exactly the heading and "Najemca
// płaci".
const QStringList contract{QStringLiteral("§ 7\tZapłata  czynszu"), QStringLiteral("Najemca płaci"),
                           QStringLiteral("do 10. dnia")};

// Answers like the scripted responder, but first runs onPrompt: the test's
// way to break the connection while the user is typing a name.
class PromptHook : public ScriptedResponder {
public:
    // Left empty, the hook behaves exactly like ScriptedResponder.
    std::function<void()> onPrompt;
    // Runs the hook before the scripted answer is handed back, so whatever onPrompt breaks is
    // already broken when the command resumes after the prompt.
    bool queryText(const QString &caption, const QString &prompt, QString &value, int maxLength) override
    {
        if (onPrompt)
            onPrompt();
        return ScriptedResponder::queryText(caption, prompt, value, maxLength);
    }
};

} // namespace

// Required for QTest::addColumn<Command> and QFETCH to carry the enum in data rows.
Q_DECLARE_METATYPE(Command)

class TestSnippetCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void preconditions_data();
    void preconditions();
    void newSnippetRow_data();
    void newSnippetRow();
    void titleOutsideTheCodePageIsRefused_data();
    void titleOutsideTheCodePageIsRefused();
    void changeStoresTheSelectionOverTheSnippet();
    void rename_data();
    void rename();
    void deleteTakesTheTextOutOfTheDocument();
    void deleteAsksOnlyWhenEditsWouldGo_data();
    void deleteAsksOnlyWhenEditsWouldGo();
    void deleteAll_data();
    void deleteAll();
    void connectionLostWhileStoring();
    void sameNameAsked_data();
    void sameNameAsked();
    void pastedNamesAreOneLine_data();
    void pastedNamesAreOneLine();

private:
    // A fresh test database for each test function; cleanup() releases it after the desk.
    std::unique_ptr<TestDatabase> m_db;
    // The library, schema composer, document and commands under test, built after the library rows
    // are filled.
    std::unique_ptr<SnippetDesk> m_desk;
};

// Installed once for the whole run, before any test shows a dialog.
void TestSnippetCommands::initTestCase() { InstallDialogFailureReporter(); }

// Every test starts from the same database and the same rows from fillLibrary(). A database that
// fails to open stops the test with its own error text.
void TestSnippetCommands::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    SnippetDesk::fillLibrary();
    m_desk = std::make_unique<SnippetDesk>();
}

// Tears down in the reverse of init(): the desk goes first, while the database it was built on
// still exists.
void TestSnippetCommands::cleanup()
{
    m_desk.reset();
    m_db.reset();
}

// Each row sets up one missing or odd precondition and names the warning expected. An empty
// warning means the command must return quietly without throwing.
void TestSnippetCommands::preconditions_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("list");        // the selector entry chosen; empty: none
    QTest::addColumn<bool>("listUnchosen");   // the list stays, its selector entry is unchosen
    QTest::addColumn<int>("snippetRow");      // selected in LBWyc; -1: none
    QTest::addColumn<bool>("textSelected");   // the document's first line selected
    QTest::addColumn<bool>("emptyDocument");
    QTest::addColumn<QString>("answer");      // to a text prompt
    QTest::addColumn<bool>("renameAllowed");
    QTest::addColumn<QString>("warning");     // empty: the command does nothing and says nothing

    // S1DS is the list holding the snippets "Strony" and "Czynsz", as the other tests read them
    // back.
    const QString s = S1DS;
    QTest::newRow("store new: no list chosen") << Command::StoreNew << "" << false << -1 << true << false << "" << true
                                               << "Nie określono grupy wycinków";
    QTest::newRow("store new: nothing selected") << Command::StoreNew << s << false << -1 << false << false << "" << true
                                                 << "Nie wybrano wycinka";
    // A name of blanks trims to nothing, so the command stops after the prompt without a warning
    // and stores nothing.
    QTest::newRow("store new: a name of blanks") << Command::StoreNew << s << false << -1 << true << false << "   "
                                                 << true << "";
    QTest::newRow("change: no list chosen") << Command::Change << "" << false << -1 << true << false << "" << true
                                            << "Nie określono grupy wycinków";
    QTest::newRow("change: nothing selected") << Command::Change << s << false << 0 << false << false << "" << true
                                              << "Nie wybrano wycinka";
    QTest::newRow("change: no snippet pointed at") << Command::Change << s << false << -1 << true << false << ""
                                                   << true << "Nie wskazano wycinka";
    QTest::newRow("rename: no snippet pointed at") << Command::Rename << s << false << -1 << false << false << ""
                                                   << true << "Nie wskazano wycinka";
    // With renameAllowed false the rename stops silently, even with an answer scripted.
    QTest::newRow("rename: its item disabled") << Command::Rename << s << false << 0 << false << false << "Nowa"
                                               << false << "";
    QTest::newRow("delete: no snippet pointed at") << Command::Delete << s << false << -1 << false << false << ""
                                                   << true << "Nie wskazano wycinka";
    // The list stays filled from S1DS, but its selector has no current entry. This is told apart
    // from no list at all, which the store and change rows cover.
    QTest::newRow("delete all: list without a chosen entry") << Command::DeleteAll << s << true << -1 << false
                                                             << false << "" << true << "Nie wybrano grupy wycinków";
    // S2DS is chosen as a list with no snippets, for which delete-all finds nothing to do and says
    // nothing.
    QTest::newRow("delete all: empty list") << Command::DeleteAll << S2DS << false << -1 << false << false << ""
                                            << true << "";
    QTest::newRow("cut: empty document") << Command::Cut << s << false << -1 << false << true << "" << true
                                         << "Brak tekstu";
    QTest::newRow("cut: no list chosen") << Command::Cut << "" << false << -1 << false << false << "" << true
                                         << "Nie wybrano grupy wycinków";
    QTest::newRow("find: nothing found") << Command::Find << s << false << -1 << false << false << "xyz" << true
                                         << "Nie znaleziono wycinków";
    // A character outside what titles can hold is searched like any other fragment and simply
    // finds nothing; it is not refused.
    QTest::newRow("find: a character no title holds") << Command::Find << s << false << -1 << false << false
                                                      << "😀" << true << "Nie znaleziono wycinków";
    // A fragment of blanks ends the search without a message.
    QTest::newRow("find: a fragment of blanks") << Command::Find << s << false << -1 << false << false << "  "
                                                << true << "";
    QTest::newRow("find from schema: no entry") << Command::FindFromSchema << s << false << -1 << false << false
                                                << "" << true << "Nie wskazano wycinka";
}

// Builds the state a row describes, then checks that the command either returns or throws
// SilentAbort after a single warning. Either way it must leave no trace: the row count, the list,
// the document and the transaction state are all unchanged.
void TestSnippetCommands::preconditions()
{
    QFETCH(Command, command);
    QFETCH(QString, list);
    QFETCH(bool, listUnchosen);
    QFETCH(int, snippetRow);
    QFETCH(bool, textSelected);
    QFETCH(bool, emptyDocument);
    QFETCH(QString, answer);
    QFETCH(bool, renameAllowed);
    QFETCH(QString, warning);
    SnippetDesk &d = *m_desk;
    if (!list.isEmpty())
        d.chooseList(list);
    if (listUnchosen)
        d.library->CBWyc->setCurrentIndex(-1);
    // A row of -1 leaves LBWyc with no selected snippet.
    d.library->LBWyc->selectRow(snippetRow);
    // The empty-document rows skip writing, so the document keeps whatever the desk starts with.
    if (!emptyDocument)
        d.writeDocument(contract);
    // Selects "§ 7\tZ", the first five characters of the heading.
    if (textSelected)
        d.document->setSelection(0, 5);
    d.renameAllowed = renameAllowed;
    // An empty answer scripts no prompt reply, so a command that prompts in those rows would reach
    // the responder unscripted.
    if (!answer.isEmpty())
        d.dialogs.answerText(answer);
    const QStringList listedBefore = d.listed();
    const QString documentBefore = d.document->plainText();

    if (warning.isEmpty()) {
        run(*d.commands, command);
    } else {
        // A warning aborts the command by throwing SilentAbort, and the last dialog shown must be
        // that warning.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, run(*d.commands, command));
        QCOMPARE(d.dialogs.shown().last().kind, MessageKind::Warning);
        QCOMPARE(d.dialogs.shown().last().text, warning);
    }
    // Nothing else was said, and nothing changed.
    for (const ScriptedResponder::Shown &shown : d.dialogs.shown())
        QVERIFY2(shown.what == ScriptedResponder::What::Prompt || shown.text == warning, qPrintable(shown.text));
    // fillLibrary() stores three snippets, so any other count means a row was stored or deleted.
    QCOMPARE(snippetCount(), 3);
    // Find refills the list with its results even when nothing is found, so only the other
    // commands must leave it unchanged.
    if (command != Command::Find)
        QCOMPARE(d.listed(), listedBefore);
    QCOMPARE(d.document->plainText(), documentBefore);
    // A command that stops early must not leave its transaction open.
    QVERIFY(!IsTransactionActive());
}

// Each row gives the list mode, the document, the selection, the name proposed in the prompt, the
// answer typed, and the title and plain text that must be stored.
void TestSnippetCommands::newSnippetRow_data()
{
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The proposal joins the two selected lines with a space and turns the tab into a space but
    // keeps the double space. The answer is trimmed, and the stored text keeps only "§" of the
    // heading line.
    QTest::newRow("schema mode, a heading and the line below")
        << false << contract << 0 << 34 << QStringLiteral("§ 7 Zapłata  czynszu Najemca płaci")
        << QStringLiteral("  Zapłata czynszu  ") << QStringLiteral("Zapłata czynszu")
        << QStringLiteral("§\nNajemca płaci");
    // 31 characters repeated four times make 124. left(80) keeps two repeats plus "Termin
    // płatności c", and trimmed() leaves those 80 characters as the title.
    const QString longName = QStringLiteral("Termin płatności czynszu najmu ").repeated(4);
    // Selecting 21..28 picks "Najemca", yet the proposal is its whole line. Group mode stores
    // under G1 instead of S1DS.
    QTest::newRow("group mode, a word, a long name")
        << true << contract << 21 << 7 << QStringLiteral("Najemca płaci") << longName
        << longName.left(80).trimmed() << QStringLiteral("Najemca");
    // Characters outside the code page are accepted in the snippet text. Only the title, which is
    // typed in the prompt, is plain.
    QTest::newRow("letters outside the code page in the text")
        << false << QStringList{QStringLiteral("Привет ☃ 😀 żółw")} << 0 << 17
        << QStringLiteral("Привет ☃ 😀 żółw") << QStringLiteral("Powitanie") << QStringLiteral("Powitanie")
        << QStringLiteral("Привет ☃ 😀 żółw");
}

// Stores a new snippet from a selection and reads its row back from the database. It checks the
// proposal shown, the generated key, the owning list, the stored blob and RTF, the plain text, and
// where the entry lands in LBWyc.
void TestSnippetCommands::newSnippetRow()
{
    QFETCH(bool, groupMode);
    QFETCH(QStringList, lines);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    SnippetDesk &d = *m_desk;
    const QString listKey = groupMode ? G1 : S1DS;
    // Switches the library to group mode before choosing the list, so that G1 is a valid key to
    // choose.
    if (groupMode)
        d.library->Wybierajwggrup1Click();
    d.chooseList(listKey);
    d.writeDocument(lines);
    d.document->setSelection(start, length);
    d.dialogs.answerText(answer);

    d.commands->ZapamitajjakonowyWycinekClick();

    const ScriptedResponder::Shown prompt = d.dialogs.shown().first();
    QCOMPARE(prompt.text, QStringLiteral("nazwa wycinka: "));
    QTEST(prompt.value, "proposal");
    // The prompt must be the only dialog; success is reported by the new entry, not by a message.
    QCOMPARE(d.dialogs.shown().size(), 1);

    const StoredSnippet row = StoredSnippet::byTitle(title);
    QVERIFY(row.found);
    // A new key is 32 upper-case hex digits followed by "DW".
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{32}DW$")).match(row.gid).hasMatch(), qPrintable(row.gid));
    // gids holds the list the command stored under: S1DS in schema mode, G1 in group mode.
    QCOMPARE(row.gids, listKey);
    // gidg must read back as a single blank in both modes.
    QCOMPARE(row.gidg, ReadBackAs(" "));
    QVERIFY(row.blob.startsWith("\x78\x01"));
    // The RTF copy must be a complete RTF group ending in a CR LF pair.
    QVERIFY(row.rtf.startsWith("{\\rtf1") && row.rtf.endsWith("}\r\n"));
    QTEST(row.text, "text");

    // Listed at its sorted place; the schema list and the document stay.
    const KeyedEntries listed = d.library->LBWyc->entries();
    // The new entry pairs the stored title with the generated key.
    QVERIFY(listed.contains(KeyedEntry{title, row.gid}));
    KeyedEntries sorted = listed;
    SortKeyedEntries(sorted);
    // Comparing with a sorted copy shows the insertion kept LBWyc in order, not just appended.
    QCOMPARE(listed, sorted);
    // Storing must not compose anything into the schema list, which was never chosen here.
    QCOMPARE(d.composer->LBSchem->count(), 0);
    QCOMPARE(d.document->plainText(), lines.join(QLatin1Char('\n')));
}

// Each row gives a title with a character the database code page cannot hold, and how the error
// quotes it: the character in quotes and its code point.
void TestSnippetCommands::titleOutsideTheCodePageIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("emoji") << QStringLiteral("Umowa 😀") << QStringLiteral("„😀” (U+1F600)");
    QTest::newRow("cyrillic") << QStringLiteral("Договор") << QStringLiteral("„Д” (U+0414)");
}

// The error quotes the first character that cannot be stored, and the refusal leaves the rows, the
// list and the transaction as they were.
void TestSnippetCommands::titleOutsideTheCodePageIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    SnippetDesk &d = *m_desk;
    d.chooseList(S1DS);
    d.writeDocument(contract);
    d.document->setSelection(0, 10);
    d.dialogs.answerText(name);

    d.commands->ZapamitajjakonowyWycinekClick();

    const ScriptedResponder::Shown box = d.dialogs.shown().last();
    QCOMPARE(box.what, ScriptedResponder::What::Plain);
    // Only the start of the text is fixed; the explanation that follows is not checked here.
    QVERIFY2(box.text.startsWith(QStringLiteral("Błąd: \rZnaku ") + shown), qPrintable(box.text));
    QCOMPARE(snippetCount(), 3);
    QCOMPARE(d.listed(), (QStringList{"Czynsz", "Strony"}));
    QVERIFY(!IsTransactionActive());
}

// Change overwrites the selected snippet W2DW ("Czynsz") with the whole document. Its key and
// title stay, the heading shrinks to "§", and the preview REWyc shows the new text.
void TestSnippetCommands::changeStoresTheSelectionOverTheSnippet()
{
    SnippetDesk &d = *m_desk;
    d.chooseList(S1DS);
    d.library->LBWyc->selectKey(W2DW);
    d.writeDocument({QStringLiteral("§ 4 Nowy czynsz"), QStringLiteral("Płatny co miesiąc")});
    d.document->selectAll();

    d.commands->ZmienWycinekClick();

    const StoredSnippet row = StoredSnippet::byTitle(QStringLiteral("Czynsz"));
    QCOMPARE(row.gid, W2DW);
    QCOMPARE(row.text, QStringLiteral("§\nPłatny co miesiąc"));
    QVERIFY(row.blob.startsWith("\x78\x01"));
    // A single confirmation and no prompt: change asks nothing.
    QCOMPARE(d.dialogs.texts(), QStringList{QStringLiteral("Zmieniono wycinek")});
    QCOMPARE(d.listed(), (QStringList{"Czynsz", "Strony"}));
    QCOMPARE(d.library->REWyc->plainText(), QStringLiteral("§\nPłatny co miesiąc"));
}

// Each row gives the answer to the rename prompt, the title the snippet W1DW must have afterwards,
// and the messages expected after the prompt.
void TestSnippetCommands::rename_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");   // the title stored afterwards
    QTest::addColumn<QStringList>("said"); // besides the prompt
    QTest::newRow("trimmed, sorted again") << false << "  Aneks  " << "Aneks"
                                           << QStringList{QStringLiteral("Zmieniono nazwę wycinka")};
    QTest::newRow("blanks change nothing") << false << "   " << "Strony" << QStringList();
    QTest::newRow("cancel changes nothing") << true << "" << "Strony" << QStringList();
    // A refused title shows the code-page error and keeps "Strony".
    QTest::newRow("a title the code page cannot hold")
        << false << "Strony ☃" << "Strony"
        << QStringList{QStringLiteral("Błąd:\rZnaku „☃” (U+2603) nie można zapisać w bazie: "
                                      "nie należy do polskiej strony kodowej (1250).")};
}

// Renames W1DW ("Strony"), which the chosen schema holds twice after the extra entry. Every schema
// entry with that key, the sorted list entry and the selection must carry the stored title, while
// the document text stays unchanged.
void TestSnippetCommands::rename()
{
    QFETCH(bool, cancel);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    d.composer->LBSchem->appendEntry({QStringLiteral("Strony"), W1DW}); // twice in the schema
    const QString document = d.document->plainText();
    d.chooseList(S1DS);
    d.library->LBWyc->selectKey(W1DW);
    if (cancel)
        d.dialogs.cancelText();
    else
        d.dialogs.answerText(answer);

    RunCommand([&] { d.commands->ZmienazweWycinkaClick(); });

    // The prompt proposes the current title.
    QCOMPARE(d.dialogs.shown().first().text, QStringLiteral("Nowa nazwa wycinka:"));
    QCOMPARE(d.dialogs.shown().first().value, QStringLiteral("Strony"));
    // mid(1) drops the prompt itself, which is the first dialog shown.
    QTEST(d.dialogs.texts().mid(1), "said");
    QCOMPARE(StoredSnippet::byTitle(stored).gid, W1DW);
    const KeyedEntry renamed{stored, W1DW};
    // The expected list is built and then sorted, because "Aneks" sorts before "Czynsz" while
    // "Strony" sorts after it.
    KeyedEntries listed{{QStringLiteral("Czynsz"), W2DW}, renamed};
    SortKeyedEntries(listed);
    QCOMPARE(d.library->LBWyc->entries(), listed);
    QCOMPARE(d.library->LBWyc->selectedEntry(), renamed);
    // Both schema entries keyed W1DW follow the rename, in their original positions.
    QCOMPARE(d.composer->LBSchem->entries(),
             (KeyedEntries{renamed, {QStringLiteral("Czynsz"), W2DW}, renamed}));
    QCOMPARE(d.document->plainText(), document);
}

// Deleting a snippet that the unedited schema uses asks nothing. The snippet leaves the database,
// the list, the preview and the schema, and the document is recomposed with the paragraphs
// renumbered, so "§2 Czynsz" becomes "§1 Czynsz".
void TestSnippetCommands::deleteTakesTheTextOutOfTheDocument()
{
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    QCOMPARE(d.document->plainText(), QStringLiteral("§1 Strony\nWynajmujący i Najemca\n§2 Czynsz\nPłatny z góry\n"));
    d.chooseList(S1DS);
    d.library->LBWyc->selectKey(W1DW);
    // Loads the selected snippet into the preview REWyc, so the test can see the delete clear it.
    d.library->LBWycMouseDown();

    d.commands->UsunWycinekClick();

    QVERIFY(d.dialogs.shown().isEmpty()); // no question
    QVERIFY(!StoredSnippet::byTitle(QStringLiteral("Strony")).found);
    QCOMPARE(d.listed(), QStringList{"Czynsz"});
    // The preview must be empty, not still showing the deleted text.
    QCOMPARE(d.library->REWyc->textLength(), 0);
    QCOMPARE(d.composer->LBSchem->entries(), (KeyedEntries{{QStringLiteral("Czynsz"), W2DW}}));
    QCOMPARE(d.document->plainText(), QStringLiteral("§1 Czynsz\nPłatny z góry\n"));
    // The recomposed document is left read-only again.
    QVERIFY(d.document->isReadOnly());
}

// Each row gives the snippet to delete from a hand-filled list, the answer scripted (0 for none),
// and whether the question comes, the row goes and the typed edit survives.
void TestSnippetCommands::deleteAsksOnlyWhenEditsWouldGo_data()
{
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("editKept");
    // Answering No keeps both the snippet and the edit; Yes deletes it and recomposes, which drops
    // "Dopisek".
    QTest::newRow("in the document, No") << W2DW << int(MrNo) << true << false << true;
    QTest::newRow("in the document, Yes") << W2DW << int(MrYes) << true << true << false;
    // W3DW is not in the schema, so nothing is recomposed and nothing is asked.
    QTest::newRow("not in the document") << W3DW << 0 << false << true << true;
}

// The schema document is edited by hand first. Deleting a snippet the schema uses would recompose
// the document and lose that edit, so only then is the user asked.
void TestSnippetCommands::deleteAsksOnlyWhenEditsWouldGo()
{
    QFETCH(QString, snippet);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, deleted);
    QFETCH(bool, editKept);
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    // The composed document starts read-only; it is unlocked so the edit can go in.
    d.document->setReadOnly(false);
    d.document->moveCursor(QTextCursor::End);
    d.document->insertPlainText(QStringLiteral("Dopisek"));
    // As a search would list them: one in the document, one not.
    d.library->LBWyc->fill({{QStringLiteral("Czynsz"), W2DW}, {QStringLiteral("Kaucja"), W3DW}}, snippet);
    if (answer)
        d.dialogs.answer(answer);

    d.commands->UsunWycinekClick();

    QCOMPARE(d.dialogs.texts(), asked ? QStringList{QString::fromUtf8(SchemaComposer::RecomposeQuestion)}
                                      : QStringList());
    QCOMPARE(d.library->LBWyc->rowOfKey(snippet) < 0, deleted);
    QCOMPARE(snippetCount(), deleted ? 2 : 3);
    QCOMPARE(d.document->plainText().contains(QStringLiteral("Dopisek")), editKept);
}

// Each row gives the mode, the answer to the one confirmation, what stays listed and the document
// afterwards. An empty document means the schema was emptied.
void TestSnippetCommands::deleteAll_data()
{
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");      // listed afterwards
    QTest::addColumn<QString>("document");
    const QString composed = QStringLiteral("§1 Strony\nWynajmujący i Najemca\n§2 Czynsz\nPłatny z góry\n");
    // Yes in schema mode removes both snippets, and the composed document goes with them.
    QTest::newRow("schema mode") << false << int(MrYes) << QStringList() << QString();
    QTest::newRow("No keeps them") << false << int(MrNo) << QStringList{"Czynsz", "Strony"} << composed;
    // The snippets made under the group go, not those attached to it.
    QTest::newRow("group mode") << true << int(MrYes) << QStringList{"Strony"} << composed;
}

// Delete-all always asks the same question first. The rows check what remains in the list and in
// the composed S1DS document.
void TestSnippetCommands::deleteAll()
{
    QFETCH(bool, groupMode);
    QFETCH(int, answer);
    SnippetDesk &d = *m_desk;
    d.chooseSchema(S1DS);
    if (groupMode)
        d.library->Wybierajwggrup1Click();
    d.chooseList(groupMode ? G1 : S1DS);
    d.dialogs.answer(answer);

    d.commands->UsuwszystkieWycinkiClick();

    QCOMPARE(d.dialogs.texts(), QStringList{QStringLiteral("Usunąć BEZPOWROTNIE wycinki z wybranej grupy ?")});
    QTEST(d.listed(), "left");
    QTEST(d.document->plainText(), "document");
}

// The server goes away while the user types the name: the command's first
// statement after the prompt fails and says why, and nothing is listed.
void TestSnippetCommands::connectionLostWhileStoring()
{
    // This test needs its own server that it can stop, so it is skipped where none is installed.
    if (!PrivateServer::isAvailable())
        QSKIP("the Firebird server is not installed");
    // Releases the per-test database and desk first, because this test connects to a database of
    // its own.
    m_desk.reset();
    m_db.reset();
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    QTemporaryDir dir;
    const QString connection = server.connectionString(dir.filePath("remote.fdb"));
    CreateTestDatabase(connection);
    QVERIFY(ConnectDatabase(connection, TestParameterText()));
    SnippetDesk::fillLibrary();
    SnippetDesk d;
    d.chooseSchema(S1DS);
    d.chooseList(S1DS);
    // Selects the first nine characters of the composed schema document as the text to store.
    d.document->setSelection(0, 9);

    PromptHook hook;
    ScopedDialogResponder use(&hook);
    // Stopping the server inside the prompt means the connection is lost after the name is asked
    // and before anything is written.
    hook.onPrompt = [&server] { server.stop(); };
    hook.answerText(QStringLiteral("Strony umowy"));
    RunCommand([&] { d.commands->ZapamitajjakonowyWycinekClick(); });

    QCOMPARE(hook.shown().last().kind, MessageKind::Error);
    QVERIFY2(hook.shown().last().text.contains(QStringLiteral("połącz")), qPrintable(hook.shown().last().text));
    // Exactly two dialogs: the prompt and the error, with no second error from cleanup.
    QCOMPARE(hook.shown().size(), 2);
    QCOMPARE(d.listed(), (QStringList{"Czynsz", "Strony"}));
    // The schema list keeps its two entries, "Strony" and "Czynsz".
    QCOMPARE(d.composer->LBSchem->count(), 2);
    CloseDatabase();
}

// Each row stores or renames under a name that may already exist. colleagueFirst writes a row
// directly, bypassing the list read earlier. answer scripts the reply to the duplicate question,
// and titled is how many rows carry the name afterwards.
void TestSnippetCommands::sameNameAsked_data()
{
    QTest::addColumn<Command>("command"); // StoreNew, or Rename of W1DW "Strony"
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("colleagueFirst"); // another client stores the name after the list was read
    QTest::addColumn<int>("answer");          // 0: nothing asked
    QTest::addColumn<int>("titled");          // snippets of that title afterwards
    QTest::newRow("new, a title of the list, No") << Command::StoreNew << "Czynsz" << false << int(MrNo) << 1;
    QTest::newRow("new, a title of the list, Yes") << Command::StoreNew << "Czynsz" << false << int(MrYes) << 2;
    // The duplicate is detected even though "Aneks" is not in LBWyc, because the colleague's row
    // was written after the list was read.
    QTest::newRow("new, a title stored since the list was read")
        << Command::StoreNew << "Aneks" << true << int(MrNo) << 1;
    // "Kaucja" belongs to another list, so a second snippet of that title is stored without
    // asking.
    QTest::newRow("new, a title of another list") << Command::StoreNew << "Kaucja" << false << 0 << 2;
    QTest::newRow("rename, a title of the list, No") << Command::Rename << "Czynsz" << false << int(MrNo) << 1;
    QTest::newRow("rename, a title of the list, Yes") << Command::Rename << "Czynsz" << false << int(MrYes) << 2;
    // Renaming a snippet to its current title is not a duplicate.
    QTest::newRow("rename to its own title") << Command::Rename << "Strony" << false << 0 << 1;
}

// Two entries nobody can tell apart are made only when the user says so.
void TestSnippetCommands::sameNameAsked()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(bool, colleagueFirst);
    QFETCH(int, answer);
    QFETCH(int, titled);
    SnippetDesk &d = *m_desk;
    d.chooseList(S1DS);
    // The row goes straight into the database under S1DS, after chooseList() has already filled
    // LBWyc.
    if (colleagueFirst)
        LibraryRows::insertSnippet("W9DW", name, S1DS, " ", LibraryRows::rtfOf({"x"}));
    d.writeDocument(contract);
    d.document->setSelection(0, 5);
    if (command == Command::Rename)
        d.library->LBWyc->selectKey(W1DW);
    d.dialogs.answerText(name);
    if (answer)
        d.dialogs.answer(answer);

    run(*d.commands, command);

    const QStringList said = d.dialogs.texts();
    // The second dialog, right after the prompt, is the duplicate question exactly when an answer
    // was scripted.
    QCOMPARE(said.size() > 1 && said.at(1) == QStringLiteral("Wycinek o tej nazwie już istnieje. Zapisać mimo to?"),
             answer != 0);
    // The count query runs inside a transaction that is committed when the test returns.
    CommitOnScopeExit commit;
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_WYCINKI where tytul=:t"), {name})->recordCount(), titled);
    // After a rename question, "Strony" survives only when No kept the old title.
    if (command == Command::Rename && answer)
        QCOMPARE(StoredSnippet::byTitle(QStringLiteral("Strony")).found, answer == MrNo);
}

// Each row gives a name pasted with line breaks or tabs and the title expected; an empty stored
// value means nothing may be stored.
void TestSnippetCommands::pastedNamesAreOneLine_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    const QString a40(40, QLatin1Char('a')), b40(40, QLatin1Char('b'));
    QTest::newRow("new: line breaks and tabs")
        << Command::StoreNew << "  Umowa\r\nnajmu\tlokalu\n " << "Umowa najmu lokalu";
    // The line break becomes one space, giving 40+1+40 = 81 characters. The 80-character limit is
    // applied after cleaning, so one "b" is lost.
    QTest::newRow("new: 80 characters counted after cleaning")
        << Command::StoreNew << a40 + "\r\n" + b40 << a40 + QLatin1Char(' ') + b40.left(39);
    // Once the breaks and blanks are cleaned and trimmed nothing is left, so only the prompt is
    // shown and no row is added.
    QTest::newRow("new: line breaks alone store nothing") << Command::StoreNew << "\r\n\t \r\n" << "";
    QTest::newRow("rename: line breaks and tabs")
        << Command::Rename << "Strony\r\numowy\t" << "Strony umowy";
}

// A name pasted into the prompt is one line, as the names taken from the
// document are.
void TestSnippetCommands::pastedNamesAreOneLine()
{
    QFETCH(Command, command);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    SnippetDesk &d = *m_desk;
    d.chooseList(S1DS);
    d.writeDocument(contract);
    d.document->setSelection(0, 5);
    if (command == Command::Rename)
        d.library->LBWyc->selectKey(W1DW);
    d.dialogs.answerText(pasted);

    run(*d.commands, command);

    // Nothing stored: the three original rows remain, and no message follows the prompt.
    if (stored.isEmpty()) {
        QCOMPARE(snippetCount(), 3);
        QCOMPARE(d.dialogs.shown().size(), 1);
        return;
    }
    const StoredSnippet row = StoredSnippet::byTitle(stored);
    QVERIFY(row.found);
    QVERIFY(d.listed().contains(stored));
    // Storing adds a fourth row, while renaming keeps three.
    QCOMPARE(snippetCount(), command == Command::StoreNew ? 4 : 3);
}

QTEST_MAIN(TestSnippetCommands)
#include "tst_snippetcommands.moc"
