// The schema commands on a real database: a new schema's stored row, saving
// the list over a schema (and the question when the list came from another
// schema), renaming and deleting, and what the selectors show afterwards.

#include "schemas/SchemaQueries.h"
#include "schemas/SchemaSave.h"
#include "store/Tables.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "tests/schemas/SchemaRows.h"
#include "tests/schemas/TemplateBench.h"
#include "ui/ScriptedResponder.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// Keys as the program makes them: 32 hexadecimal digits and a suffix.
QString key(int n) { return QStringLiteral("%1DW").arg(n, 32, 10, QLatin1Char('0')); }
// Titles are "Wycinek n", matching what init stores, so built entries compare equal to entries
// read back.
KeyedEntry entryOf(int n) { return {QStringLiteral("Wycinek %1").arg(n), key(n)}; }
// Schema keys have the same 34-character width as snippet keys: "5", 31 zero-padded digits and DS.
const QString S1 = QStringLiteral("5%1DS").arg(1, 31, 10, QLatin1Char('0'));
const QString S2 = QStringLiteral("5%1DS").arg(2, 31, 10, QLatin1Char('0'));
const QString replaceQuestion = QStringLiteral("Zamienić treść dokumentu wg wybranego schematu?");
} // namespace

// Each test runs on a fresh database with two schemas and four snippets, and every dialog is
// answered from a script queued before the command runs.
class TestSchemaCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newSchemaRow_data();
    void newSchemaRow();
    void emptyListStoresNullAndLoadsEmpty();
    void newSchemaInTheSelectors_data();
    void newSchemaInTheSelectors();
    void noNameStoresNothing();
    void insertFailureIsShownPlainly();
    void saveRefusesWithout_data();
    void saveRefusesWithout();
    void saveStoresListAndUser();
    void saveAsksWhenListCameFromAnotherSchema_data();
    void saveAsksWhenListCameFromAnotherSchema();
    void saveOfADeletedSchemaSaysSo();
    void rename_data();
    void rename();
    void renameDoesNothingWhileItsItemIsDisabled();
    void deleteTakesItsSnippets_data();
    void deleteTakesItsSnippets();
    void deleteAnsweredNoKeepsAll();
    void deleteQuestionNamesTheSchemasThatListItsSnippets_data();
    void deleteQuestionNamesTheSchemasThatListItsSnippets();
    void sameNameAsked_data();
    void sameNameAsked();
    void pastedNameIsOneLine_data();
    void pastedNameIsOneLine();

private:
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TemplateBench> m_bench;
    ScriptedResponder m_dialogs;
    // Sends the program's dialogs to m_dialogs for as long as it exists; cleanup destroys it
    // first.
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

void TestSchemaCommands::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Snippets 1-3 were made under S1, 4 under S2; S2 also lists snippet 2.
    for (int n = 1; n <= 4; ++n)
        LibraryRows::insertSnippet(key(n), entryOf(n).title, n < 4 ? S1 : S2, " ",
                                   LibraryRows::rtfOf({QStringLiteral("Tekst %1").arg(n)}));
    // S2 also lists snippet 2, which was made under S1, so deleting S1 affects S2's list.
    LibraryRows::insertSchema(S1, QStringLiteral("Umowa najmu"), LibraryRows::schemaContent({key(1), key(2)}));
    LibraryRows::insertSchema(S2, QStringLiteral("Umowa sprzedaży"), LibraryRows::schemaContent({key(4), key(2)}));
    // The script is cleared and installed before the bench is created and loaded.
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    m_bench = std::make_unique<TemplateBench>();
    m_bench->load();
}

void TestSchemaCommands::cleanup()
{
    // The responder goes first, then the bench, then the database it reads.
    m_useDialogs.reset();
    m_bench.reset();
    m_db.reset();
    m_reporter.reset();
}

void TestSchemaCommands::newSchemaRow_data()
{
    QTest::addColumn<QList<int>>("snippets");
    QTest::addColumn<int>("length");
    // Each key is 34 characters plus CR LF, so 36 bytes per line: two lines give 72, three give
    // 108.
    QTest::newRow("two snippets") << QList<int>{1, 2} << 72;
    // Duplicates are kept rather than merged, so snippet 3 is stored at both ends.
    QTest::newRow("a snippet twice is stored twice") << QList<int>{3, 1, 3} << 108;
}

void TestSchemaCommands::newSchemaRow()
{
    QFETCH(QList<int>, snippets);
    QFETCH(int, length);
    KeyedEntries entries;
    QStringList keys;
    for (int n : snippets) {
        entries << entryOf(n);
        keys << key(n);
    }
    m_bench->composer->LBSchem->setEntries(entries);
    m_dialogs.answerText(QStringLiteral("Umowa zlecenia"));
    // Takes the name from the scripted text answer, then stores a new row.
    m_bench->commands->ZapamitajjakonowySchematClick();

    const StoredSchemaRow row = SchemaRowByTitle(QStringLiteral("Umowa zlecenia"));
    QVERIFY(row.found);
    // A new key is 32 uppercase hexadecimal digits followed by DS.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}DS$")).match(row.key).hasMatch());
    QCOMPARE(row.author, QStringLiteral("anowak"));
    QCOMPARE(row.group, ReadBackAs(" "));
    // rawList is the blob as stored, checked only for its leading bytes; list is the unpacked
    // content, with keys joined by CR LF and a final CR LF.
    QVERIFY(row.rawList.startsWith("\x78\x01"));
    QCOMPARE(row.list.size(), length);
    QCOMPARE(row.list, QString(keys.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    // The last dialog is the confirmation notice.
    QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Zapamiętano schemat"));
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestSchemaCommands::emptyListStoresNullAndLoadsEmpty()
{
    m_dialogs.answerText(QStringLiteral("Pusty"));
    m_bench->commands->ZapamitajjakonowySchematClick();
    const StoredSchemaRow row = SchemaRowByTitle(QStringLiteral("Pusty"));
    QVERIFY(row.found);
    // With no entries the list column is left null instead of holding an empty blob.
    QVERIFY(row.listIsNull);

    // Choosing the schema then loads nothing: the list and the document are both empty.
    QVERIFY(m_bench->choose(row.key));
    QCOMPARE(m_bench->composer->LBSchem->count(), 0);
    QCOMPARE(m_bench->document->textLength(), 0);
}

void TestSchemaCommands::newSchemaInTheSelectors_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("bySchema");
    QTest::newRow("all schemas, snippets by schema") << false << true;
    QTest::newRow("all schemas, snippets by group") << false << false;
    QTest::newRow("a group's schemas, snippets by schema") << true << true;
}

// The new schema shows in each selector that lists all schemas, but is not
// selected; a filtered selector is read again and does not list it.
void TestSchemaCommands::newSchemaInTheSelectors()
{
    QFETCH(bool, filtered);
    QFETCH(bool, bySchema);
    // Only S1 is in group G1, so a selector filtered to G1 lists S1 alone.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::AttachSchemaToGroup), {"G1", S1}));
    if (filtered) {
        m_bench->groups->SchemaGroupGid = QStringLiteral("G1");
        m_bench->groups->LoadSchemaSelector();
    }
    m_bench->bySchema = bySchema;
    // Counted before the save, to see whether it grows by one.
    const int snippetEntries = m_bench->snippetSelector->count();
    m_bench->composer->CBSchem->SelectKey(S1);

    m_dialogs.answerText(QStringLiteral("Aneks"));
    m_bench->commands->ZapamitajjakonowySchematClick();
    const QString newKey = SchemaRowByTitle(QStringLiteral("Aneks")).key;
    QVERIFY(!newKey.isEmpty());

    TNVXComboBox *schemas = m_bench->composer->CBSchem;
    // The new schema appears only in an unfiltered selector, which then has three schemas with S1
    // still selected; the filtered one is read again, lists only S1 and has nothing selected.
    QCOMPARE(schemas->IndexOfKey(newKey) >= 0, !filtered);
    QCOMPARE(schemas->count(), filtered ? 1 : 3);
    QCOMPARE(schemas->SelectedKey(), filtered ? QString() : S1);
    QVERIFY(schemas->isEnabled());
    // The snippet selector gains the new schema only when it lists snippets by schema.
    QCOMPARE(m_bench->snippetSelector->IndexOfKey(newKey) >= 0, bySchema);
    QCOMPARE(m_bench->snippetSelector->count(), snippetEntries + (bySchema ? 1 : 0));
    QVERIFY(m_bench->snippetSelector->isEnabled());
}

void TestSchemaCommands::noNameStoresNothing()
{
    m_bench->composer->LBSchem->setEntries({entryOf(1)});
    // The prompt is first cancelled, then answered with an empty name; neither stores a row.
    m_dialogs.cancelText();
    m_bench->commands->ZapamitajjakonowySchematClick();
    m_dialogs.answerText(QString());
    m_bench->commands->ZapamitajjakonowySchematClick();
    // Still only the two schemas from init.
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_SCHEMATY"))->recordCount(), 2);
    QCOMPARE(m_dialogs.shown().size(), 2); // the two prompts, nothing else
    // Commits a transaction the query may have left active.
    CommitIfActive();
}

// A title CP1250 cannot hold cannot be stored: the toolkit's plain box says
// why, and neither the table nor the selectors change.
void TestSchemaCommands::insertFailureIsShownPlainly()
{
    m_dialogs.answerText(QStringLiteral("Umowa ☃"));
    m_bench->commands->ZapamitajjakonowySchematClick();
    QCOMPARE(m_dialogs.shown().last().what, ScriptedResponder::What::Plain);
    // The error text begins "Błąd: " and a CR, and quotes the title that failed.
    QVERIFY(m_dialogs.shown().last().text.startsWith(QStringLiteral("Błąd: \r")));
    QVERIFY(m_dialogs.shown().last().text.contains(QStringLiteral("☃")));
    // The selector still holds only S1 and S2.
    QCOMPARE(m_bench->composer->CBSchem->count(), 2);
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_SCHEMATY"))->recordCount(), 2);
    // Passes whether or not a transaction is still active, and commits one if there is.
    QVERIFY(!IsTransactionActive() || CommitIfActive());
}

void TestSchemaCommands::saveRefusesWithout_data()
{
    QTest::addColumn<bool>("withList");
    QTest::addColumn<bool>("withSchema");
    QTest::addColumn<QString>("warning");
    // An empty list with S1 chosen, or a list with no schema chosen: each gives exactly one
    // warning and aborts.
    QTest::newRow("an empty list") << false << true << QStringLiteral("Schemat nie został zdefiniowany");
    QTest::newRow("no schema chosen") << true << false << QStringLiteral("Nie wybrano schematu");
}

void TestSchemaCommands::saveRefusesWithout()
{
    QFETCH(bool, withList);
    QFETCH(bool, withSchema);
    QFETCH(QString, warning);
    if (withList)
        m_bench->composer->LBSchem->setEntries({entryOf(3)});
    if (withSchema)
        m_bench->composer->CBSchem->SelectKey(S1);
    // Aborted runs the click and holds only if the command ends by aborting.
    QVERIFY(Aborted([this] { m_bench->commands->ZmienSchematClick(); }));
    QCOMPARE(m_dialogs.texts(), QStringList{warning});
    // S1's stored list is still 1, 2 from init.
    QCOMPARE(SchemaRowByKey(S1).list, LibraryRows::schemaContent({key(1), key(2)}));
}

void TestSchemaCommands::saveStoresListAndUser()
{
    QVERIFY(m_bench->choose(S1));
    // The list loaded from S1 (1, 2) gets snippet 3 at its end.
    m_bench->composer->LBSchem->appendEntry(entryOf(3));
    // The stored author follows the bench's current user id.
    m_bench->userId = QStringLiteral("jkowalski");
    m_bench->commands->ZmienSchematClick();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Zmieniono schemat")});

    StoredSchemaRow row = SchemaRowByKey(S1);
    QCOMPARE(row.list, LibraryRows::schemaContent({key(1), key(2), key(3)}));
    QCOMPARE(row.author, QStringLiteral("jkowalski"));
    // Title and group are kept as they were.
    QCOMPARE(row.title, QStringLiteral("Umowa najmu"));
    QCOMPARE(row.group, ReadBackAs(" "));

    // Saving again asks nothing: what is stored is what the list was saved as.
    m_bench->composer->LBSchem->removeRow(0);
    // Removing the first entry leaves 2, 3; the second save adds only its notice, two texts in
    // all.
    m_bench->commands->ZmienSchematClick();
    QCOMPARE(m_dialogs.texts().size(), 2);
    QCOMPARE(SchemaRowByKey(S1).list, LibraryRows::schemaContent({key(2), key(3)}));
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestSchemaCommands::saveAsksWhenListCameFromAnotherSchema_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No stores nothing") << false;
    QTest::newRow("Yes stores the list") << true;
}

// The user chose S2 but kept S1's list (No to the replacement question):
// "Zapisz" would put S1's list into S2.
void TestSchemaCommands::saveAsksWhenListCameFromAnotherSchema()
{
    QFETCH(bool, yes);
    QVERIFY(m_bench->choose(S1));
    // Queued for the replacement question asked on choosing S2; No keeps S1's list in place.
    m_dialogs.answerNo();
    QVERIFY(m_bench->choose(S2));
    // The list still holds S1's keys while S2 is chosen.
    QCOMPARE(m_bench->composer->LBSchem->keys(), (QStringList{key(1), key(2)}));

    m_dialogs.answer(yes ? MrYes : MrNo);
    m_bench->commands->ZmienSchematClick();
    const QString question = QStringLiteral("Lista pochodzi ze schematu Umowa najmu. Zapisać ją w schemacie Umowa sprzedaży?");
    // Text 0 is the replacement question and text 1 the question about where the list came from.
    QCOMPARE(m_dialogs.texts().mid(1, 1), QStringList{question});
    QCOMPARE(SchemaRowByKey(S2).list, LibraryRows::schemaContent(yes ? QStringList{key(1), key(2)}
                                                                     : QStringList{key(4), key(2)}));
    // No leaves S2's stored list as init wrote it, 4 and 2, and shows no further dialog.
    QCOMPARE(m_dialogs.texts().size(), yes ? 3 : 2); // the notice after Yes
    // Once saved there, the list belongs to S2: no second question.
    if (yes) {
        m_bench->commands->ZmienSchematClick();
        // The second save adds the notice only, four texts in all.
        QCOMPARE(m_dialogs.texts().size(), 4);
    }
}

// The schema was deleted after its list was loaded: "Zapisz" says so instead
// of reporting a save that wrote nothing.
void TestSchemaCommands::saveOfADeletedSchemaSaysSo()
{
    QVERIFY(m_bench->choose(S1));
    // The row is deleted behind the loaded list.
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::DeleteSchema), {S1}));
    QVERIFY(Aborted([this] { m_bench->commands->ZmienSchematClick(); }));
    QCOMPARE(m_dialogs.texts(),
             QStringList{QStringLiteral("Schemat Umowa najmu został usunięty z bazy; lista nie została zapisana.")});
    // The message is a warning, and the row stays absent.
    QCOMPARE(m_dialogs.shown().last().kind, MessageKind::Warning);
    QVERIFY(!SchemaRowByKey(S1).found);
}

void TestSchemaCommands::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("bySchema");
    QTest::addColumn<QString>("stored");
    // Leading and trailing blanks are trimmed, and the selector shows the trimmed title.
    QTest::newRow("trimmed, shown as stored") << "  Najem lokalu " << true << "Najem lokalu";
    QTest::newRow("snippets by group: their selector untouched") << "Najem" << false << "Najem";
    // A name made only of blanks leaves the title as it was and shows no notice.
    QTest::newRow("blanks change nothing") << "   " << true << "Umowa najmu";
}

void TestSchemaCommands::rename()
{
    QFETCH(QString, typed);
    QFETCH(bool, bySchema);
    QFETCH(QString, stored);
    m_bench->bySchema = bySchema;
    TNVXComboBox *schemas = m_bench->composer->CBSchem;
    // S1's row in the schema selector, kept to check that the item changes in place.
    const int row = schemas->SelectKey(S1);
    // A copy of the snippet selector's entries, to show later that it is untouched.
    const KeyedEntries snippetSelector = m_bench->snippetSelector->Items();

    m_dialogs.answerText(typed);
    m_bench->commands->ZmienazweSchematuClick();
    // The prompt opens with the current title.
    QCOMPARE(m_dialogs.shown().first().value, QStringLiteral("Umowa najmu"));
    QCOMPARE(SchemaRowByKey(S1).title, stored);
    const bool renamed = stored != QStringLiteral("Umowa najmu");
    const QString shown = stored;
    // The same row holds the stored title under the same key and stays current.
    QCOMPARE(schemas->ItemEntry(row), (KeyedEntry{shown, S1}));
    QCOMPARE(schemas->currentIndex(), row);
    // Only a snippet selector that lists by schema shows the new title; otherwise its entries are
    // unchanged.
    if (bySchema && renamed) {
        QCOMPARE(m_bench->snippetSelector->ItemEntry(m_bench->snippetSelector->IndexOfKey(S1)).title, stored);
    } else {
        QCOMPARE(m_bench->snippetSelector->Items(), snippetSelector);
    }
    // Either the prompt alone, or the prompt and the notice.
    QCOMPARE(m_dialogs.texts().size(), renamed ? 2 : 1);
    if (renamed)
        QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Zmieniono nazwę schematu"));
}

void TestSchemaCommands::renameDoesNothingWhileItsItemIsDisabled()
{
    m_bench->composer->CBSchem->SelectKey(S1);
    // With the rename item disabled, the command shows no prompt and changes nothing.
    m_bench->renameItem->setEnabled(false);
    m_dialogs.answerText(QStringLiteral("Najem"));
    m_bench->commands->ZmienazweSchematuClick();
    QVERIFY(m_dialogs.shown().isEmpty());
    QCOMPARE(SchemaRowByKey(S1).title, QStringLiteral("Umowa najmu"));
}

void TestSchemaCommands::deleteTakesItsSnippets_data()
{
    QTest::addColumn<bool>("bySchema");
    QTest::newRow("snippets by schema") << true;
    QTest::newRow("snippets by group") << false;
}

void TestSchemaCommands::deleteTakesItsSnippets()
{
    QFETCH(bool, bySchema);
    m_bench->bySchema = bySchema;
    QVERIFY(m_bench->choose(S1));
    // The composed text, compared later to show that the document is left alone.
    const QString composed = m_bench->document->plainText();
    m_dialogs.answerYes();
    m_bench->commands->UsunSchematClick();
    // S2 lists one of them, and the question says so.
    QCOMPARE(m_dialogs.texts(), (QStringList{QStringLiteral("Usunąć schemat Umowa najmu wraz z 3 przypisanymi "
                                                            "wycinkami? Wycinki są używane także w schematach: "
                                                            "Umowa sprzedaży"),
                                             QStringLiteral("Usunięto schemat")}));

    // The selectors lose the schema; the list empties, the document stays
    // until the next composition.
    TNVXComboBox *schemas = m_bench->composer->CBSchem;
    QCOMPARE(schemas->IndexOfKey(S1), -1);
    QCOMPARE(schemas->currentIndex(), -1);
    // Only S2 remains, and nothing is selected.
    QCOMPARE(schemas->count(), 1);
    // When snippets are listed by group, an entry under S1's key remains; when they are listed by
    // schema, it goes.
    QCOMPARE(m_bench->snippetSelector->IndexOfKey(S1) >= 0, !bySchema);
    // The refill count rises only when snippets are listed by schema; the reload count rises once
    // either way.
    QCOMPARE(m_bench->refills, bySchema ? 1 : 0);
    QCOMPARE(m_bench->reloads, 1);
    QCOMPARE(m_bench->composer->LBSchem->count(), 0);
    QCOMPARE(m_bench->document->plainText(), composed);

    // Every snippet made under S1 goes, also the one S2 still lists, which
    // drops out of S2 at its next load.
    QVERIFY(!SchemaRowByKey(S1).found);
    {
        // Commits when the block ends, so the read is not left open across the next choose.
        CommitOnScopeExit commit;
        QueryPtr left = OpenQuery(QStringLiteral("select gid from KD_WYCINKI"));
        QCOMPARE(left->recordCount(), 1);
        // Snippets 1, 2 and 3 were made under S1, so only 4 remains.
        QCOMPARE(StoredText(left->fieldByName(QStringLiteral("gid"))), key(4));
    }
    // Queued for the replacement question asked on choosing S2.
    m_dialogs.answerYes();
    QVERIFY(m_bench->choose(S2));
    // Snippet 2 was deleted with S1, so S2 loads with snippet 4 alone although its stored list is
    // unchanged.
    QCOMPARE(m_bench->composer->LBSchem->keys(), QStringList{key(4)});
}

void TestSchemaCommands::deleteAnsweredNoKeepsAll()
{
    QVERIFY(m_bench->choose(S1));
    m_dialogs.answerNo();
    m_bench->commands->UsunSchematClick();
    QVERIFY(SchemaRowByKey(S1).found);
    // All four snippets remain.
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_WYCINKI"))->recordCount(), 4);
    CommitIfActive();
    QCOMPARE(m_bench->composer->LBSchem->count(), 2);
    QCOMPARE(m_bench->composer->CBSchem->SelectedKey(), S1);
    // After No nothing is reloaded, and S1 stays chosen with its two entries.
    QCOMPARE(m_bench->reloads, 0);
}

void TestSchemaCommands::deleteQuestionNamesTheSchemasThatListItsSnippets_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("others"); // schemas added that list snippet 1
    QTest::addColumn<QString>("question");
    QTest::newRow("no other schema lists them: the plain question")
        << S2 << 0 << "Usunąć schemat Umowa sprzedaży wraz z przypisanymi wycinkami ?";
    QTest::newRow("five named")
        << S1 << 4
        << "Usunąć schemat Umowa najmu wraz z 3 przypisanymi wycinkami? Wycinki są używane także w schematach: "
           "Aneks 1, Aneks 2, Aneks 3, Aneks 4, Umowa sprzedaży";
    QTest::newRow("then how many more")
        << S1 << 7
        << "Usunąć schemat Umowa najmu wraz z 3 przypisanymi wycinkami? Wycinki są używane także w schematach: "
           "Aneks 1, Aneks 2, Aneks 3, Aneks 4, Aneks 5 i 3 innych";
}

// Yes deletes what the question said and nothing else: the other schemas
// keep their lists as stored.
void TestSchemaCommands::deleteQuestionNamesTheSchemasThatListItsSnippets()
{
    QFETCH(QString, schema);
    QFETCH(int, others);
    QFETCH(QString, question);
    QByteArray listed = LibraryRows::schemaContent({key(3), key(1)});
    // Inserted in descending order, so the ascending order in the question does not follow
    // insertion order.
    for (int n = others; n >= 1; --n)
        LibraryRows::insertSchema(QStringLiteral("A%1DS").arg(n), QStringLiteral("Aneks %1").arg(n), listed);
    // Loaded again so the added schemas are read.
    m_bench->load();
    QVERIFY(m_bench->choose(schema));
    m_dialogs.answerYes();

    m_bench->commands->UsunSchematClick();

    QCOMPARE(m_dialogs.texts(), (QStringList{question, QStringLiteral("Usunięto schemat")}));
    QVERIFY(!SchemaRowByKey(schema).found);
    for (int n = 1; n <= others; ++n)
        QCOMPARE(SchemaRowByKey(QStringLiteral("A%1DS").arg(n)).list, listed);
    if (schema == S1)
        QCOMPARE(SchemaRowByKey(S2).list, LibraryRows::schemaContent({key(4), key(2)}));
    CommitOnScopeExit commit;
    // Deleting S1 takes 1, 2 and 3 and leaves one snippet; deleting S2 takes 4 and leaves three.
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_WYCINKI"))->recordCount(), schema == S1 ? 1 : 3);
}

void TestSchemaCommands::sameNameAsked_data()
{
    QTest::addColumn<bool>("rename"); // S1 renamed; otherwise a new schema
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");  // 0: nothing asked
    QTest::addColumn<int>("titled");  // schemas of that title afterwards
    // Giving a new schema S2's title asks first; No stores nothing, Yes stores a second schema
    // with that title.
    QTest::newRow("new, No") << false << "Umowa sprzedaży" << int(MrNo) << 1;
    QTest::newRow("new, Yes") << false << "Umowa sprzedaży" << int(MrYes) << 2;
    QTest::newRow("new, another name") << false << "Umowa zlecenia" << 0 << 1;
    QTest::newRow("rename, No") << true << "Umowa sprzedaży" << int(MrNo) << 1;
    QTest::newRow("rename, Yes") << true << "Umowa sprzedaży" << int(MrYes) << 2;
    // Renaming S1 to its own title asks nothing.
    QTest::newRow("rename to its own title") << true << "Umowa najmu" << 0 << 1;
}

void TestSchemaCommands::sameNameAsked()
{
    QFETCH(bool, rename);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(int, titled);
    m_bench->composer->CBSchem->SelectKey(S1);
    m_dialogs.answerText(name);
    // The Yes or No is queued after the name, for the question that follows the prompt.
    if (answer)
        m_dialogs.answer(answer);

    if (rename)
        m_bench->commands->ZmienazweSchematuClick();
    else
        m_bench->commands->ZapamitajjakonowySchematClick();

    // Text 1, after the name prompt, is the duplicate question exactly when an answer was
    // scripted.
    QCOMPARE(m_dialogs.texts().size() > 1
                 && m_dialogs.texts().at(1) == QStringLiteral("Schemat o tej nazwie już istnieje. Zapisać mimo to?"),
             answer != 0);
    CommitOnScopeExit commit;
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_SCHEMATY where tytul=:t"), {name})->recordCount(), titled);
}

void TestSchemaCommands::pastedNameIsOneLine_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    // Each CR LF pair or tab becomes one blank and the ends are trimmed: "
    // Umowa\r\nzlecenia\t2\r\n" gives "Umowa zlecenia 2".
    QTest::newRow("new") << false << " Umowa\r\nzlecenia\t2\r\n" << "Umowa zlecenia 2";
    // Breaks and blanks alone reduce to an empty name, so nothing is stored.
    QTest::newRow("new, line breaks alone") << false << "\r\n \t" << "";
    // A lone LF also becomes a blank.
    QTest::newRow("rename") << true << "Umowa\nnajmu\tlokalu" << "Umowa najmu lokalu";
}

void TestSchemaCommands::pastedNameIsOneLine()
{
    QFETCH(bool, rename);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    m_bench->composer->CBSchem->SelectKey(S1);
    m_dialogs.answerText(pasted);

    if (rename)
        m_bench->commands->ZmienazweSchematuClick();
    else
        m_bench->commands->ZapamitajjakonowySchematClick();

    CommitOnScopeExit commit;
    // A rename or an empty name leaves two rows; a new name adds a third.
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_SCHEMATY"))->recordCount(), rename || stored.isEmpty() ? 2 : 3);
    if (!stored.isEmpty()) {
        QVERIFY(SchemaRowByTitle(stored).found);
        // The schema selector lists the stored row and shows its one-line title.
        QVERIFY(m_bench->composer->CBSchem->IndexOfKey(SchemaRowByTitle(stored).key) >= 0);
        QCOMPARE(m_bench->composer->CBSchem->ItemEntry(m_bench->composer->CBSchem->IndexOfKey(SchemaRowByTitle(stored).key)).title,
                 stored);
    }
}

QTEST_MAIN(TestSchemaCommands)
#include "tst_schemacommands.moc"
