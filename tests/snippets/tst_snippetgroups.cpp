// Snippet groups on a real database: the group commands of "Grupy wycinków"
// and attaching a snippet by dragging it from the schema list onto the
// snippet list.

#include "snippets/SnippetGroups.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/Tables.h"
#include "tests/common/KeyedEntryText.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QtTest>

namespace {
// Keys as long as the program's: the narrowest tables hold them exactly.
const QString G1 = FullKey(QStringLiteral("G1")), G2 = FullKey(QStringLiteral("G2"));
// The schema that owns all three snippets; it is also the only entry of the selector in schema
// mode, which is why newGroup expects one entry there.
const QString S1 = FullKey(QStringLiteral("S1DS"));
const QString W1 = FullKey(QStringLiteral("W1DW")), W2 = FullKey(QStringLiteral("W2DW")),
              W3 = FullKey(QStringLiteral("W3DW"));

// Reads the group column of one snippet's row as raw bytes, committing the read on scope exit.
// Callers compare the result with a group key's Latin-1 bytes, with ReadBackAs(" ") for the
// single-blank "no group" value, or with an empty array for a detached snippet.
QByteArray groupOf(const QString &snippet)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QStringLiteral("select gidg from KD_WYCINKI where gid=:gid"), {snippet});
    return StoredBytes(q->fieldByName(QStringLiteral("gidg")));
}

// All group names, sorted by name, so that tests can compare whole lists no matter in which order
// groups were inserted or renamed.
QStringList groupNames()
{
    CommitOnScopeExit commit;
    QStringList names;
    QueryPtr q = OpenQuery(QStringLiteral("select grupa from KD_GRUPYWYC order by grupa"));
    for (q->first(); !q->eof(); q->next())
        names << StoredText(q->fieldByName(QStringLiteral("grupa")));
    return names;
}

// Where a drag comes from: the schema list object, the snippet list itself, or nowhere in this
// program, which drop passes as a null source.
enum class Source { SchemaList, SnippetList, Elsewhere };
} // namespace

Q_DECLARE_METATYPE(Source)

class TestSnippetGroups : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drop_data();
    void drop();
    void newGroup_data();
    void newGroup();
    void renameGroup_data();
    void renameGroup();
    void deleteGroupKeepsItsSnippets();
    void groupCommandsNeedGroupMode();
    void detachSnippet_data();
    void detachSnippet();

private:
    void chooseGroup(const QString &group);
    // Keys in the list's own order; callers sort them before comparing with expected lists.
    QStringList listed() const { return m_library->LBWyc->keys(); }

    // Collects error reports; drop expects it to stay empty in every row.
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TestDatabase> m_db;
    // Parent of the library and the schema list, so resetting it destroys both; m_groups is a
    // child of m_library and goes with it.
    std::unique_ptr<QWidget> m_window;
    SnippetLibrary *m_library = nullptr;
    SnippetGroups *m_groups = nullptr;
    QObject *m_schemaList = nullptr;
    // What the schema list has selected, returned to m_groups by the callback given in init; an
    // empty string means nothing is selected.
    QString m_dragged;
    ScriptedResponder m_dialogs;
    // Routes the program's dialogs to m_dialogs while it lives.
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

// Each test gets a new database with two groups and one schema, and three snippets covering the
// three group states.
void TestSnippetGroups::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    LibraryRows::insertSchema(S1, QStringLiteral("Najem"), {});
    LibraryRows::insertSnippetGroup(G1, QStringLiteral("Kary"));
    LibraryRows::insertSnippetGroup(G2, QStringLiteral("Terminy"));
    // W1 in G1, W2 in no group (a single blank), W3 detached (empty).
    LibraryRows::insertSnippet(W1, QStringLiteral("Kara umowna"), S1, G1, LibraryRows::rtfOf({"a"}));
    LibraryRows::insertSnippet(W2, QStringLiteral("Termin"), S1, " ", LibraryRows::rtfOf({"b"}));
    LibraryRows::insertSnippet(W3, QStringLiteral("Odsetki"), S1, "", LibraryRows::rtfOf({"c"}));
    // Clears answers and texts left by the previous test before the responder is installed again.
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);

    m_window = std::make_unique<QWidget>();
    m_library = new SnippetLibrary(m_window.get());
    m_schemaList = new QObject(m_window.get());
    m_groups = new SnippetGroups(m_library);
    // The callback reads m_dragged when the drop happens, so a test may change it after init; it
    // starts as W2, the snippet in no group.
    m_groups->setSchemaList(m_schemaList, [this] { return m_dragged; });
    m_dragged = W2;
}

// Teardown runs in reverse order of creation: dialogs unhooked first, then the widgets, then the
// database, then the reporter.
void TestSnippetGroups::cleanup()
{
    m_useDialogs.reset();
    m_window.reset();
    m_db.reset();
    m_reporter.reset();
}

// Switches to group mode, picks the group in the selector and reloads the list; the QVERIFY fails
// when the key is not in the selector.
void TestSnippetGroups::chooseGroup(const QString &group)
{
    m_library->Wybierajwggrup1Click();
    QVERIFY(m_library->CBWyc->SelectKey(group) >= 0);
    m_library->CBWycSelect();
}

// Every refused row expects W2 to keep its single blank. In "onto its own group" W1 already has
// G1, so its stored key is unchanged and the list is read again as just W1. With no group chosen
// the list is empty.
void TestSnippetGroups::drop_data()
{
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<QString>("group");
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("listedAfter");
    QTest::newRow("from the schema list onto a group") << true << G1 << Source::SchemaList << W2 << true
                                                       << G1.toLatin1() << QStringList{W1, W2};
    QTest::newRow("moving to another group") << true << G2 << Source::SchemaList << W1 << true
                                             << G2.toLatin1() << QStringList{W1};
    QTest::newRow("onto its own group: nothing written, list read again")
        << true << G1 << Source::SchemaList << W1 << true << G1.toLatin1() << QStringList{W1};
    QTest::newRow("in schema mode: refused") << false << S1 << Source::SchemaList << W2 << false
                                             << ReadBackAs(" ") << QStringList{W1, W2, W3};
    QTest::newRow("no group chosen: refused") << true << "" << Source::SchemaList << W2 << false
                                              << ReadBackAs(" ") << QStringList{};
    QTest::newRow("from the snippet list itself: refused") << true << G1 << Source::SnippetList << W2 << false
                                                           << ReadBackAs(" ") << QStringList{W1};
    QTest::newRow("from another program: refused") << true << G1 << Source::Elsewhere << W2 << false
                                                   << ReadBackAs(" ") << QStringList{W1};
    QTest::newRow("nothing selected in the schema list") << true << G1 << Source::SchemaList << "" << true
                                                         << ReadBackAs(" ") << QStringList{W1};
}

void TestSnippetGroups::drop()
{
    QFETCH(bool, groupMode);
    QFETCH(QString, group);
    QFETCH(Source, source);
    QFETCH(QString, dragged);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, listedAfter);
    // An empty group column means group mode with nothing picked in the selector.
    if (groupMode) {
        if (group.isEmpty())
            m_library->Wybierajwggrup1Click();
        else
            chooseGroup(group);
    } else {
        m_library->Wybierajwgschematw1Click();
        QVERIFY(m_library->CBWyc->SelectKey(group) >= 0);
        m_library->CBWycSelect();
    }
    m_dragged = dragged;
    // SnippetList hands the snippet list as the source, and Elsewhere hands a null pointer.
    QObject *from = source == Source::SchemaList ? m_schemaList
                    : source == Source::SnippetList ? static_cast<QObject *>(m_library->LBWyc)
                                                     : nullptr;
    QCOMPARE(m_library->LBWyc->acceptsDropFrom(from), accepted);
    // The drop itself, also when the list would have turned it away.
    m_groups->LBWycDragDrop(from, QPoint(1, 1));
    // With nothing dragged, W2 is checked, since it is the snippet the schema list would have
    // offered.
    const QString snippet = dragged.isEmpty() ? W2 : dragged;
    QCOMPARE(groupOf(snippet), stored);
    QStringList keys = listed();
    keys.sort();
    QCOMPARE(keys, listedAfter);
    // A drop, refused or not, shows no dialog and reports no error.
    QVERIFY(m_dialogs.shown().isEmpty());
    QVERIFY(m_reporter->texts.isEmpty());
}

// The selector counts groups in group mode (three after "Adresy" is added) but holds the one
// schema in schema mode. An empty typed answer stands for a cancelled prompt.
void TestSnippetGroups::newGroup_data()
{
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("selectorEntries");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("in group mode the selector is refilled")
        << true << "Adresy" << QStringList{"Adresy", "Kary", "Terminy"} << 3 << QStringList{};
    QTest::newRow("in schema mode it is not") << false << "Adresy" << QStringList{"Adresy", "Kary", "Terminy"} << 1
                                              << QStringList{};
    QTest::newRow("a taken name") << true << "Kary" << QStringList{"Kary", "Terminy"} << 2
                                  << QStringList{"Grupa o tej nazwie już istnieje."};
    QTest::newRow("cancelled") << true << "" << QStringList{"Kary", "Terminy"} << 2 << QStringList{};
}

void TestSnippetGroups::newGroup()
{
    QFETCH(bool, groupMode);
    QFETCH(QString, typed);
    QFETCH(QStringList, groups);
    QFETCH(int, selectorEntries);
    QFETCH(QStringList, shown);
    if (groupMode)
        m_library->Wybierajwggrup1Click();
    else
        m_library->Wybierajwgschematw1Click();
    // Only the text prompt is scripted; the first shown text is that prompt, hence texts().mid(1)
    // below.
    m_dialogs.answerText(typed);
    bool aborted = false;
    // A taken name shows its message and ends the command with SilentAbort, so aborted must match
    // whether a message is expected.
    try {
        m_groups->NowaGrupaClick();
    } catch (const SilentAbort &) {
        aborted = true;
    }
    QCOMPARE(aborted, !shown.isEmpty());
    QCOMPARE(m_dialogs.texts().mid(1), shown);
    QCOMPARE(groupNames(), groups);
    QCOMPARE(m_library->CBWyc->count(), selectorEntries);
}

// shown counts dialogs: 2 is the question and the name prompt, 1 is the question alone when it is
// answered No. The first row expects " Kary\tumowne\r\n" to be stored as "Kary umowne", the tab
// turned into a blank and the ends trimmed; blanks only, or the same name, change nothing.
void TestSnippetGroups::renameGroup_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("shown");
    QTest::newRow("renamed, one line, trimmed") << true << " Kary\tumowne\r\n" << QStringList{"Kary umowne", "Terminy"} << 2;
    QTest::newRow("the same name") << true << "Kary" << QStringList{"Kary", "Terminy"} << 2;
    QTest::newRow("blanks") << true << "   " << QStringList{"Kary", "Terminy"} << 2;
    QTest::newRow("No to the question") << false << "Nowa" << QStringList{"Kary", "Terminy"} << 1;
}

void TestSnippetGroups::renameGroup()
{
    QFETCH(bool, yes);
    QFETCH(QString, typed);
    QFETCH(QStringList, groups);
    QFETCH(int, shown);
    chooseGroup(G1);
    // The Yes/No answer is scripted before the text because the question is asked before the
    // prompt.
    m_dialogs.answer(yes ? MrYes : MrNo);
    m_dialogs.answerText(typed);
    m_groups->ZmienazweGrupyClick();
    QCOMPARE(m_dialogs.texts().first(), QStringLiteral("Zmienić nazwę grupy Kary ?\r"
                                                       "(wycinki które należą do tej grupy będą nadal do niej przypisane)"));
    QCOMPARE(m_dialogs.shown().size(), shown);
    QCOMPARE(groupNames(), groups);
}

// Deleting G1 leaves W1 detached (empty group bytes) while all three snippets stay stored.
void TestSnippetGroups::deleteGroupKeepsItsSnippets()
{
    chooseGroup(G1);
    m_dialogs.answerYes();
    m_groups->UsunGrupeClick();
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Usunąć grupę Kary ?\r"
                                                           "(nie spowoduje to usunięcia wycinków z tej grupy, \r"
                                                           " po prostu te wycinki nie będą przypisane do żadnej grupy)")});
    QCOMPARE(groupNames(), QStringList{"Terminy"});
    QCOMPARE(groupOf(W1), QByteArray());
    {
        CommitOnScopeExit commit;
        QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_WYCINKI"))->recordCount(), 3);
    }
    // The selector is refilled; the list keeps its entries until another
    // group is chosen.
    QCOMPARE(m_library->CBWyc->count(), 1);
    QCOMPARE(listed(), QStringList{W1});
}

// Neither command shows any dialog unless a group is chosen in group mode, so both stored groups
// survive.
void TestSnippetGroups::groupCommandsNeedGroupMode()
{
    m_library->Wybierajwgschematw1Click();
    QVERIFY(m_library->CBWyc->SelectKey(S1) >= 0);
    m_groups->ZmienazweGrupyClick();
    m_groups->UsunGrupeClick();
    // In group mode with no group chosen, the same.
    m_library->Wybierajwggrup1Click();
    m_groups->ZmienazweGrupyClick();
    m_groups->UsunGrupeClick();
    QVERIFY(m_dialogs.shown().isEmpty());
    QCOMPARE(groupNames(), (QStringList{"Kary", "Terminy"}));
}

void TestSnippetGroups::detachSnippet_data()
{
    QTest::addColumn<bool>("groupMode");
    QTest::addColumn<QStringList>("listedAfter");
    QTest::newRow("group mode: it leaves the list") << true << QStringList{};
    QTest::newRow("schema mode: it stays") << false << QStringList{W1, W2, W3};
}

// In group mode W1 leaves the list because it was G1's only member; in schema mode all three
// snippets stay listed.
void TestSnippetGroups::detachSnippet()
{
    QFETCH(bool, groupMode);
    QFETCH(QStringList, listedAfter);
    if (groupMode) {
        chooseGroup(G1);
    } else {
        m_library->Wybierajwgschematw1Click();
        QVERIFY(m_library->CBWyc->SelectKey(S1) >= 0);
        m_library->CBWycSelect();
    }
    // Nothing selected: nothing asked.
    m_groups->Usuwycinekzgrupy1Click();
    QVERIFY(m_dialogs.shown().isEmpty());

    QVERIFY(m_library->LBWyc->selectKey(W1) >= 0);
    // No leaves W1 in G1; only the Yes that follows detaches it and empties its group bytes.
    m_dialogs.answerNo();
    m_groups->Usuwycinekzgrupy1Click();
    QCOMPARE(groupOf(W1), G1.toLatin1());
    m_dialogs.answerYes();
    m_groups->Usuwycinekzgrupy1Click();
    QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Odłączyć wskazany wycinek z grupy do której należy ?"));
    QCOMPARE(groupOf(W1), QByteArray());
    QStringList keys = listed();
    keys.sort();
    QCOMPARE(keys, listedAfter);
}

QTEST_MAIN(TestSnippetGroups)
#include "tst_snippetgroups.moc"
