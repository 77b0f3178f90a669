// Schema groups on a real database: the selector's filter chosen through the
// chooser, the group commands, and attaching and detaching a schema.

#include "store/Tables.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "tests/schemas/SchemaRows.h"
#include "tests/schemas/TemplateBench.h"
#include "ui/ScriptedResponder.h"

#include <QtTest>

namespace {
// Keys as long as the program's: the narrowest tables hold them exactly.
const QString S1 = FullKey(QStringLiteral("S1DS")), S2 = FullKey(QStringLiteral("S2DS")),
              S3 = FullKey(QStringLiteral("S3DS"));
// Expected texts and group keys; noGroup is the warning the group commands give when no group
// filter is set.
const QString G1 = FullKey(QStringLiteral("G1")), G2 = FullKey(QStringLiteral("G2"));
const QString noGroup = QStringLiteral("Nie wybrano grupy schematów");

int groupCount()
{
    // The guard is held while the query runs and ends with the function, after recordCount has
    // been read.
    CommitOnScopeExit commit;
    return OpenQuery(QStringLiteral("select gid from KD_GRUPYSCHEM"))->recordCount();
}

QString groupName(const QString &key)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QStringLiteral("select grupa from KD_GRUPYSCHEM where gid=:gid"), {key});
    // "(none)" is returned when no row has the key, which deleteFilterGroupKeepsItsSchemas uses to
    // show the group row is gone.
    return q->recordCount() ? StoredText(q->fieldByName(QStringLiteral("grupa"))) : QStringLiteral("(none)");
}
} // namespace

class TestSchemaGroups : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filterByGroupAndBack();
    void filterLeavesListDocumentAndSnippets();
    void cancelledChooserChangesNothing();
    void okWithoutAGroupClearsTheFilter();
    void newGroup_data();
    void newGroup();
    void renameFilterGroup_data();
    void renameFilterGroup();
    void deleteFilterGroupKeepsItsSchemas();
    void groupCommandsNeedAFilter_data();
    void groupCommandsNeedAFilter();
    void attach_data();
    void attach();
    void detach_data();
    void detach();

private:
    void filterBy(const QString &group);
    QStringList selectorKeys() const;

    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    // m_bench holds the composer, the group commands, the two radio items and a chooser whose pick
    // and answer are scripted and which records what it offered and preselected.
    std::unique_ptr<TemplateBench> m_bench;
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

void TestSchemaGroups::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    LibraryRows::insertSnippet("W1DW", QStringLiteral("Strony"), S1, " ", LibraryRows::rtfOf({"Strony"}));
    LibraryRows::insertSchema(S1, QStringLiteral("Najem"), LibraryRows::schemaContent({"W1DW"}));
    LibraryRows::insertSchema(S2, QStringLiteral("Sprzedaż"), {});
    LibraryRows::insertSchema(S3, QStringLiteral("Dzieło"), {});
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertSchemaGroup), {G1, QStringLiteral("Umowy cywilne")}));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertSchemaGroup), {G2, QStringLiteral("Aneksy")}));
    // S1 and S2 in G1; S3 in none (a single blank).
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::AttachSchemaToGroup), {G1, S1}));
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::AttachSchemaToGroup), {G1, S2}));
    m_dialogs.clear();
    // The responder is installed before the bench loads, so any dialog during loading is recorded
    // too.
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    m_bench = std::make_unique<TemplateBench>();
    // Loading fills the selector with all three schemas; newGroup checks it still holds three
    // afterwards.
    m_bench->load();
}

void TestSchemaGroups::cleanup()
{
    m_useDialogs.reset();
    m_bench.reset();
    m_db.reset();
    m_reporter.reset();
}

// filterBy scripts the chooser to pick the group and answer OK, then runs the command that filters
// the selector by a group.
void TestSchemaGroups::filterBy(const QString &group)
{
    m_bench->chooser->pick = group;
    m_bench->chooser->answer = MrOk;
    m_bench->groups->WybierajzgrupySchem1Click();
}

QStringList TestSchemaGroups::selectorKeys() const
{
    // The keys are sorted so comparisons do not depend on the selector's order.
    QStringList keys = KeysOf(m_bench->composer->CBSchem->Items());
    keys.sort();
    return keys;
}

void TestSchemaGroups::filterByGroupAndBack()
{
    // G1 holds S1 and S2, so S3 leaves the selector; the label shows the group name in quotes and
    // no schema is selected.
    filterBy(G1);
    // The chooser offered every group, none preselected.
    QCOMPARE(m_bench->chooser->offered.size(), 2);
    QCOMPARE(m_bench->chooser->preselected, QString());
    QCOMPARE(selectorKeys(), (QStringList{S1, S2}));
    QCOMPARE(m_bench->composer->LabelSchem->text(), QStringLiteral("Schematy \"Umowy cywilne\""));
    QVERIFY(m_bench->groupItem->isChecked());
    QVERIFY(m_bench->groups->filterShown());
    QCOMPARE(m_bench->composer->CBSchem->currentIndex(), -1);

    // Back to all schemas restores S3 and the plain label, with no dialog and no report on the
    // way.
    m_bench->groups->WybierajzwszystkichSchem1Click();
    QCOMPARE(selectorKeys(), (QStringList{S1, S2, S3}));
    QCOMPARE(m_bench->composer->LabelSchem->text(), QStringLiteral("Schematy"));
    QVERIFY(m_bench->allItem->isChecked());
    QVERIFY(m_dialogs.shown().isEmpty());
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestSchemaGroups::filterLeavesListDocumentAndSnippets()
{
    QVERIFY(m_bench->choose(S1));
    const QString document = m_bench->document->plainText();
    const KeyedEntries snippets = m_bench->snippetSelector->Items();
    // G2 has no schemas, so the selector empties while the composed list, the document and the
    // snippet selector stay as they were.
    filterBy(G2);
    QCOMPARE(m_bench->composer->CBSchem->count(), 0);
    QCOMPARE(m_bench->composer->LBSchem->keys(), QStringList{"W1DW"});
    QCOMPARE(m_bench->document->plainText(), document);
    QCOMPARE(m_bench->snippetSelector->Items(), snippets);
}

// The radio items check themselves when chosen; a cancelled choice puts
// them back as the filter is.
void TestSchemaGroups::cancelledChooserChangesNothing()
{
    // Triggering the group item checks it before the chooser runs; Cancel must put the check back
    // on the all item and leave no group key set.
    m_bench->groupItem->trigger();
    QVERIFY(m_bench->groupItem->isChecked());
    m_bench->chooser->pick = G1;
    m_bench->chooser->answer = MrCancel;
    m_bench->groups->WybierajzgrupySchem1Click();
    QVERIFY(m_bench->allItem->isChecked());
    QCOMPARE(selectorKeys(), (QStringList{S1, S2, S3}));
    QVERIFY(m_bench->groups->SchemaGroupGid.isEmpty());
}

void TestSchemaGroups::okWithoutAGroupClearsTheFilter()
{
    filterBy(G1);
    // OK with nothing picked after a filter clears the filter as choosing all schemas would.
    m_bench->chooser->pick = QString(); // nothing selected
    m_bench->groups->WybierajzgrupySchem1Click();
    QVERIFY(m_bench->groups->SchemaGroupGid.isEmpty());
    QCOMPARE(selectorKeys(), (QStringList{S1, S2, S3}));
    QVERIFY(m_bench->allItem->isChecked());
    QCOMPARE(m_bench->composer->LabelSchem->text(), QStringLiteral("Schematy"));
}

void TestSchemaGroups::newGroup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("stored");
    // Columns: the typed name, the expected group count, the dialogs expected after the name
    // prompt, and the stored name; the line break becomes one space and the outer blanks and tab
    // are trimmed.
    QTest::newRow("stored as one line, trimmed") << " Umowy\r\no pracę\t" << 3 << QStringList{} << "Umowy o pracę";
    QTest::newRow("a name of blanks stores nothing") << "  " << 2 << QStringList{} << "";
    QTest::newRow("cancelled or empty") << "" << 2 << QStringList{} << "";
    QTest::newRow("a taken name") << "Aneksy" << 2 << QStringList{"Grupa o tej nazwie już istnieje."} << "";
}

void TestSchemaGroups::newGroup()
{
    QFETCH(QString, typed);
    QFETCH(int, groups);
    QFETCH(QStringList, shown);
    QFETCH(QString, stored);
    m_dialogs.answerText(typed);
    // Aborted runs the command and tells whether it was cut off; only the taken name aborts, after
    // its one message.
    const bool aborted = Aborted([this] { m_bench->groups->NowaGrupaSchemClick(); });
    QCOMPARE(aborted, !shown.isEmpty());
    // The first shown dialog is the name prompt itself, so mid(1) leaves only the messages after
    // it.
    QCOMPARE(m_dialogs.texts().mid(1), shown);
    QCOMPARE(m_dialogs.shown().first().text, QStringLiteral("Nazwa grupy: "));
    QCOMPARE(groupCount(), groups);
    // A count of 3 means a row was added, and it must be found exactly once under the trimmed
    // name.
    if (groups == 3) {
        CommitOnScopeExit commit;
        QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_GRUPYSCHEM where grupa=:g"), {stored})->recordCount(), 1);
    }
    // Nothing is refilled.
    QCOMPARE(m_bench->composer->CBSchem->count(), 3);
}

void TestSchemaGroups::renameFilterGroup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a new name, one line, trimmed") << " Umowy\r\nnowe " << "Umowy nowe";
    QTest::newRow("the same name changes nothing") << "Umowy cywilne" << "Umowy cywilne";
    QTest::newRow("cancelled changes nothing") << "" << "Umowy cywilne";
}

void TestSchemaGroups::renameFilterGroup()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    filterBy(G1);
    m_dialogs.answerText(typed);
    m_bench->groups->ZmienazweGrupySchemClick();
    // The prompt is preloaded with the current name; the stored name, the filter's name and the
    // label all follow the answer, and no other dialog is shown.
    QCOMPARE(m_dialogs.shown().first().value, QStringLiteral("Umowy cywilne"));
    QCOMPARE(groupName(G1), stored);
    QCOMPARE(m_bench->groups->SchemaGroupName, stored);
    QCOMPARE(m_bench->composer->LabelSchem->text(), QStringLiteral("Schematy \"") + stored + u'"');
    QCOMPARE(m_dialogs.shown().size(), 1);
}

void TestSchemaGroups::deleteFilterGroupKeepsItsSchemas()
{
    filterBy(G1);
    m_dialogs.answerYes();
    // Yes deletes the group row, clears the group of S1 and S2, and drops the filter back to all
    // schemas.
    m_bench->groups->UsunGrupeSchemClick();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Usunąć grupę schematów Umowy cywilne ?\r"
                                                           "(nie spowoduje to usunięcia schematów z tej grupy, \r"
                                                           " po prostu te schematy nie będą przypisane do żadnej grupy)")});
    QCOMPARE(groupName(G1), QStringLiteral("(none)"));
    QCOMPARE(SchemaRowByKey(S1).group, QByteArray());
    QCOMPARE(SchemaRowByKey(S2).group, QByteArray());
    QCOMPARE(selectorKeys(), (QStringList{S1, S2, S3}));
    QVERIFY(m_bench->allItem->isChecked());
    QCOMPARE(m_bench->composer->LabelSchem->text(), QStringLiteral("Schematy"));
}

void TestSchemaGroups::groupCommandsNeedAFilter_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("Zmień nazwę") << 0;
    QTest::newRow("Usuń") << 1;
}

void TestSchemaGroups::groupCommandsNeedAFilter()
{
    QFETCH(int, command);
    // Without a filter both commands abort with the single noGroup message and no group row is
    // removed.
    QVERIFY(Aborted([&] {
        if (command == 0)
            m_bench->groups->ZmienazweGrupySchemClick();
        else
            m_bench->groups->UsunGrupeSchemClick();
    }));
    QCOMPARE(m_dialogs.texts(), QStringList{noGroup});
    QCOMPARE(groupCount(), 2);
}

void TestSchemaGroups::attach_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("selector");
    // S3 in no group goes into G2 with all shown; under the G1 filter, S1 moved to G2 leaves the
    // selector.
    QTest::newRow("into a group, all shown") << false << S3 << G2 << "" << G2.toLatin1() << QStringList{S1, S2, S3};
    QTest::newRow("to another group, filtered: it leaves the selector")
        << true << S1 << G2 << G1 << G2.toLatin1() << QStringList{S2};
    // Picking the group S1 already has stores the same key, so the selector keeps S1 and S2.
    QTest::newRow("to its own group: nothing written") << true << S1 << G1 << G1 << G1.toLatin1() << QStringList{S1, S2};
    // OK with no pick takes S2 out of G1, so under the G1 filter only S1 remains.
    QTest::newRow("OK without a group: taken out") << true << S2 << "" << G1 << QByteArray() << QStringList{S1};
    // S3 has no group and none is picked, so its stored single blank stays as read back.
    QTest::newRow("no group and none chosen: the blank stays")
        << false << S3 << "" << "" << ReadBackAs(" ") << QStringList{S1, S2, S3};
}

void TestSchemaGroups::attach()
{
    QFETCH(bool, filtered);
    QFETCH(QString, schema);
    QFETCH(QString, pick);
    QFETCH(QString, preselected);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, selector);
    if (filtered)
        filterBy(G1);
    QVERIFY(m_bench->composer->CBSchem->SelectKey(schema) >= 0);
    m_bench->chooser->pick = pick;
    m_bench->groups->Przyczschematdogrupy1Click();
    // The chooser is preselected with the schema's current group: G1 for S1 and S2 under the
    // filter, empty for S3.
    QCOMPARE(m_bench->chooser->preselected, preselected);
    QCOMPARE(SchemaRowByKey(schema).group, stored);
    QCOMPARE(selectorKeys(), selector);
    QVERIFY(m_dialogs.shown().isEmpty());
    // Attaching shows no dialog and leaves no transaction open.
    QVERIFY(!IsTransactionActive());

    // Without a schema chosen it warns.
    m_bench->composer->CBSchem->setCurrentIndex(-1);
    // With no schema chosen the command aborts with one warning.
    QVERIFY(Aborted([this] { m_bench->groups->Przyczschematdogrupy1Click(); }));
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Nie wybrano schematu")});
}

void TestSchemaGroups::detach_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("selector");
    const QString question = QStringLiteral("Odłączyć wskazany schemat z grupy do której należy ?");
    // Under the G1 filter the detached S1 leaves the selector with no notice; with all shown it
    // stays and a notice follows the question.
    QTest::newRow("filtered: it leaves the selector, no notice") << true << QStringList{question} << QStringList{S2};
    QTest::newRow("all shown: a notice")
        << false << QStringList{question, QStringLiteral("Odłączono schemat od grupy")} << QStringList{S1, S2, S3};
}

void TestSchemaGroups::detach()
{
    QFETCH(bool, filtered);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, selector);
    if (filtered)
        filterBy(G1);
    QVERIFY(m_bench->composer->CBSchem->SelectKey(S1) >= 0);
    m_dialogs.answerYes();
    m_bench->groups->Odczschematodgrupy1Click();
    QCOMPARE(m_dialogs.texts(), shown);
    QCOMPARE(SchemaRowByKey(S1).group, QByteArray());
    QCOMPARE(selectorKeys(), selector);

    // No leaves it; nothing chosen asks nothing.
    QVERIFY(m_bench->composer->CBSchem->SelectKey(S2) >= 0);
    // No keeps S2 in G1; with no schema chosen nothing is asked, so only the question for S2 is
    // added to the dialogs.
    m_dialogs.answerNo();
    m_bench->groups->Odczschematodgrupy1Click();
    QCOMPARE(SchemaRowByKey(S2).group, G1.toLatin1());
    m_bench->composer->CBSchem->setCurrentIndex(-1);
    m_bench->groups->Odczschematodgrupy1Click();
    QCOMPARE(m_dialogs.shown().size(), shown.size() + 1);
}

QTEST_MAIN(TestSchemaGroups)
#include "tst_schemagroups.moc"
