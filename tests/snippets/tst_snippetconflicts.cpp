// Two users of one library on a shared server: "Zmień" and "Zmień nazwę" of
// a snippet never overwrite a colleague's change unasked, never report a
// change to a snippet a colleague deleted, and hold no row while they ask.
// The program runs on its own connection; the colleague is a second
// attachment (tests/common/OtherClient.h).

#include "tests/snippets/SnippetDesk.h"

#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "tests/common/OtherClient.h"
#include "ui/DialogResponder.h"

namespace {

enum class Command { Change, Rename, Delete };

const QString changedQuestion =
    QStringLiteral("Wycinek Czynsz został zmieniony przez innego użytkownika po wczytaniu. Zapisać mimo to?");
const QString goneMessage = QStringLiteral("Wycinek Czynsz został usunięty przez innego użytkownika.");

// The colleague's change of W2DW "Czynsz": a new text, or a new title.
constexpr char TheirText[] = "update KD_WYCINKI set WYCINEK=NULL where GID='W2DW'";
constexpr char TheirTitle[] = "update KD_WYCINKI set TYTUL='Czynsz najmu' where GID='W2DW'";

// The colleague's statement with the desk's whole key in place of "W2DW".
QByteArray onCzynsz(const char *sql) { return QByteArray(sql).replace("W2DW", W2DW.toLatin1()); }

} // namespace

Q_DECLARE_METATYPE(Command)

class TestSnippetConflicts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void changedByColleague_data();
    void changedByColleague();
    void deletedByColleague_data();
    void deletedByColleague();
    void noRowHeldWhileAsked_data();
    void noRowHeldWhileAsked();
    void ownChangesAskNothing();
    void aHeldRowIsSeenByTheColleague();

private:
    QString connection() const { return m_server.connectionString(m_path); }
    // W2DW "Czynsz" chosen in the list and shown in the preview; the
    // document's first line selected, ready for "Zmień".
    void showCzynsz();
    // The rename's prompt is answered first: scripted before the questions.
    void prompt(Command command, const QString &newTitle = QStringLiteral("Opłaty"));
    void run(Command command);
    void colleague(const char *sql); // on W2DW (onCzynsz)
    // The stored row of W2DW: its title, and whether its text is ours.
    QString storedTitle();
    bool storedTextIsOurs();

    PrivateServer m_server;
    QTemporaryDir m_dir;
    QString m_path;
    int m_round = 0;
    std::unique_ptr<SnippetDesk> m_desk;
};

void TestSnippetConflicts::initTestCase()
{
    if (!QFile::exists("/usr/sbin/firebird"))
        QSKIP("the Firebird server is not installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    InstallDialogFailureReporter();
}

void TestSnippetConflicts::init()
{
    m_path = m_dir.filePath(QStringLiteral("round%1.fdb").arg(++m_round));
    CreateTestDatabase(connection());
    QVERIFY(ConnectDatabase(connection(), TestParameterText()));
    SnippetDesk::fillLibrary();
    m_desk = std::make_unique<SnippetDesk>();
}

void TestSnippetConflicts::cleanup()
{
    m_desk.reset();
    CloseDatabase();
}

void TestSnippetConflicts::cleanupTestCase() { m_server.stop(); }

void TestSnippetConflicts::showCzynsz()
{
    SnippetDesk &d = *m_desk;
    d.chooseList(S1DS);
    d.library->LBWyc->setCurrentRow(d.library->LBWyc->rowOfKey(W2DW));
    QCOMPARE(d.library->REWyc->plainText(), QStringLiteral("§ Czynsz\nPłatny z góry"));
    d.writeDocument({QStringLiteral("Płatny do 10. dnia miesiąca")});
    d.document->selectAll();
}

void TestSnippetConflicts::prompt(Command command, const QString &newTitle)
{
    if (command == Command::Rename)
        m_desk->dialogs.answerText(newTitle);
}

void TestSnippetConflicts::run(Command command)
{
    SnippetCommands &c = *m_desk->commands;
    switch (command) {
    case Command::Change: c.ZmienWycinekClick(); break;
    case Command::Rename: c.ZmienazweWycinkaClick(); break;
    case Command::Delete: c.UsunWycinekClick(); break;
    }
}

void TestSnippetConflicts::colleague(const char *sql)
{
    OtherClient other(connection());
    other.exec(onCzynsz(sql).constData());
    other.commit();
}

QString TestSnippetConflicts::storedTitle()
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QStringLiteral("select tytul from KD_WYCINKI where gid=:gid"), {W2DW});
    return q->recordCount() ? StoredText(q->field(0)) : QString();
}

bool TestSnippetConflicts::storedTextIsOurs()
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QStringLiteral("select wycinek from KD_WYCINKI where gid=:gid"), {W2DW});
    QByteArray rtf = q->recordCount() ? q->field(0).bytes() : QByteArray();
    if (rtf.isEmpty())
        return false;
    InflateStream(rtf);
    return rtf.contains("10. dnia");
}

void TestSnippetConflicts::changedByColleague_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("textIsOurs");
    QTest::addColumn<QString>("title"); // stored afterwards
    QTest::newRow("change, No keeps theirs") << Command::Change << int(MrNo) << false << "Czynsz";
    QTest::newRow("change, Yes stores ours") << Command::Change << int(MrYes) << true << "Czynsz";
    QTest::newRow("rename, No keeps theirs") << Command::Rename << int(MrNo) << false << "Czynsz najmu";
    QTest::newRow("rename, Yes stores ours") << Command::Rename << int(MrYes) << false << "Opłaty";
}

void TestSnippetConflicts::changedByColleague()
{
    QFETCH(Command, command);
    QFETCH(int, answer);
    QFETCH(bool, textIsOurs);
    showCzynsz();
    colleague(command == Command::Change ? TheirText : TheirTitle);
    prompt(command);
    m_desk->dialogs.answer(answer);

    run(command);

    QStringList said = m_desk->dialogs.texts();
    if (command == Command::Rename)
        said.removeFirst(); // the prompt
    QStringList expected{changedQuestion};
    if (answer == MrYes)
        expected << (command == Command::Change ? QStringLiteral("Zmieniono wycinek")
                                                : QStringLiteral("Zmieniono nazwę wycinka"));
    QCOMPARE(said, expected);
    QCOMPARE(storedTextIsOurs(), textIsOurs);
    QTEST(storedTitle(), "title");
    // The list shows our title only when it was stored.
    QCOMPARE(m_desk->library->LBWyc->entryAt(m_desk->library->LBWyc->rowOfKey(W2DW)).title,
             command == Command::Rename && answer == MrYes ? QStringLiteral("Opłaty") : QStringLiteral("Czynsz"));
    QVERIFY(!IsTransactionActive());
}

void TestSnippetConflicts::deletedByColleague_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("change") << Command::Change;
    QTest::newRow("rename") << Command::Rename;
    QTest::newRow("delete") << Command::Delete;
}

// Said, taken off the list and out of the preview; nothing stored, no
// notice of a change that was not made.
void TestSnippetConflicts::deletedByColleague()
{
    QFETCH(Command, command);
    showCzynsz();
    colleague("delete from KD_WYCINKI where GID='W2DW'");
    prompt(command);

    run(command);

    const ScriptedResponder::Shown last = m_desk->dialogs.shown().last();
    QCOMPARE(last.text, goneMessage);
    QCOMPARE(last.kind, MessageKind::Warning);
    for (const QString &text : m_desk->dialogs.texts())
        QVERIFY2(!text.startsWith(QStringLiteral("Zmieniono")), qPrintable(text));
    QCOMPARE(m_desk->listed(), QStringList{"Strony"});
    QCOMPARE(m_desk->library->REWyc->textLength(), 0);
    QCOMPARE(snippetCount(), 2);
    QVERIFY(!StoredSnippet::byTitle(QStringLiteral("Opłaty")).found);
    QVERIFY(!IsTransactionActive());
}

void TestSnippetConflicts::noRowHeldWhileAsked_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("secondAnswer");
    QTest::newRow("change, then No") << Command::Change << int(MrNo);
    QTest::newRow("change, then Yes") << Command::Change << int(MrYes);
    QTest::newRow("rename, then No") << Command::Rename << int(MrNo);
    QTest::newRow("rename, then Yes") << Command::Rename << int(MrYes);
}

// While the question is open a colleague changes the row again, with a
// transaction that never waits: it succeeds, so nothing held the row. Yes
// then meets that second change and asks once more.
void TestSnippetConflicts::noRowHeldWhileAsked()
{
    QFETCH(Command, command);
    QFETCH(int, secondAnswer);
    showCzynsz();
    colleague(command == Command::Change ? TheirText : TheirTitle);
    prompt(command);
    bool changedMeanwhile = false;
    m_desk->dialogs.answerYes([&] {
        OtherClient other(connection(), OtherClient::Wait::No);
        changedMeanwhile =
            other.tryChange(onCzynsz("update KD_WYCINKI set TYTUL='Czynsz 2', WYCINEK=NULL where GID='W2DW'")
                                .constData());
    });
    m_desk->dialogs.answer(secondAnswer);

    run(command);

    QVERIFY(changedMeanwhile);
    QStringList said = m_desk->dialogs.texts();
    if (command == Command::Rename)
        said.removeFirst();
    QCOMPARE(said.mid(0, 2), (QStringList{changedQuestion, changedQuestion}));
    const bool ours = secondAnswer == MrYes;
    QCOMPARE(said.size(), ours ? 3 : 2);
    if (command == Command::Change) {
        QCOMPARE(storedTextIsOurs(), ours);
        QCOMPARE(storedTitle(), QStringLiteral("Czynsz 2"));
    } else {
        QCOMPARE(storedTitle(), ours ? QStringLiteral("Opłaty") : QStringLiteral("Czynsz 2"));
    }
    QVERIFY(!IsTransactionActive());
}

// What the program itself stored is what the user has seen: a second change
// or a rename after it asks nothing.
void TestSnippetConflicts::ownChangesAskNothing()
{
    showCzynsz();
    run(Command::Change);
    prompt(Command::Rename);
    run(Command::Rename);
    run(Command::Change);
    QCOMPARE(m_desk->dialogs.texts(),
             (QStringList{QStringLiteral("Zmieniono wycinek"), QStringLiteral("Nowa nazwa wycinka:"),
                          QStringLiteral("Zmieniono nazwę wycinka"), QStringLiteral("Zmieniono wycinek")}));
    QCOMPARE(storedTitle(), QStringLiteral("Opłaty"));
    QVERIFY(storedTextIsOurs());
}

// The measure of the test above: a row the program holds (an update in an
// open unit of work) makes the colleague's change fail at once.
void TestSnippetConflicts::aHeldRowIsSeenByTheColleague()
{
    UnitOfWork work;
    QCOMPARE(ChangeRows(QStringLiteral("update KD_WYCINKI set TYTUL='Zajęty' where GID=:gid"), {W2DW}), 1);
    OtherClient other(connection(), OtherClient::Wait::No);
    QVERIFY(!other.tryChange(onCzynsz("update KD_WYCINKI set TYTUL='Czynsz 2' where GID='W2DW'").constData()));
}

QTEST_MAIN(TestSnippetConflicts)
#include "tst_snippetconflicts.moc"
