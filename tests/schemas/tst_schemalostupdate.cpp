// Two clients of one shared database save the same schema: a change saved
// by the other client since our list was loaded is never overwritten
// unasked. Runs against a Firebird server of the test's own; the other
// client is a second attachment opened here, or a second process running
// the same save (this program started with --save-client).

#include "schemas/SchemaQueries.h"
#include "schemas/SchemaSave.h"
#include "store/Compression.h"
#include "store/FbClient.h"
#include "store/FbQuery.h"
#include "store/FbSession.h"
#include "store/Tables.h"
#include "tests/common/OtherClient.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "tests/schemas/SchemaRows.h"
#include "tests/schemas/TemplateBench.h"
#include "ui/ScriptedResponder.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace {

const QString S1 = QStringLiteral("S1DS");
const QStringList loadedList{"W1DW", "W2DW"};

// What the other client saves: its user and an empty list.
constexpr char OtherSave[] = "update KD_SCHEMATY set GIDA='mwisniewska', SCHEMAT=NULL where GID='S1DS'";

const char *outcomeName(SchemaSave::Outcome outcome)
{
    switch (outcome) {
    case SchemaSave::Saved: return "saved";
    case SchemaSave::Changed: return "changed";
    case SchemaSave::Missing: return "missing";
    case SchemaSave::Failed: break;
    }
    return "failed";
}

// The second process: loads the schema, says "loaded", waits for a line on
// its input, saves its list with the fingerprint it loaded and prints the
// outcome. Arguments: connection, schema key, user, keys.
int runSaveClient(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    if (args.size() < 4)
        return 2;
    RecordingReporter reporter;
    try {
        if (!ConnectDatabase(args[0], TestParameterText()))
            return 3;
        const StoredSchema loaded = ReadStoredSchema(args[1]);
        std::cout << "loaded" << std::endl;
        std::string go;
        std::getline(std::cin, go);
        const SchemaSave saved = SaveSchemaList(args[1], SchemaListText(args.mid(3)), args[2], loaded.fingerprint);
        std::cout << outcomeName(saved.outcome) << std::endl;
    } catch (const SilentAbort &) {
        std::cout << "failed" << std::endl;
    }
    for (const QString &text : reporter.texts)
        std::cerr << text.toStdString() << std::endl;
    CloseDatabase();
    return 0;
}

} // namespace

class TestSchemaLostUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void changedByAnotherClient_data();
    void changedByAnotherClient();
    void rowHeldByAnotherClientIsWaitedFor();
    void twoClientsRace();
    void savedAgainWhileAsked_data();
    void savedAgainWhileAsked();
    void renamedByAnotherClient_data();
    void renamedByAnotherClient();
    void deletedByAnotherClient_data();
    void deletedByAnotherClient();

private:
    void loadAndChange();
    QString connection() const { return m_server.connectionString(m_path); }

    PrivateServer m_server;
    QTemporaryDir m_dir;
    QString m_path;
    int m_round = 0;
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<TemplateBench> m_bench;
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

void TestSchemaLostUpdate::initTestCase()
{
    if (!PrivateServer::isAvailable())
        QSKIP("the Firebird server is not installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
}

// A fresh database per case: the server holds it, so no embedded copy.
void TestSchemaLostUpdate::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    m_path = m_dir.filePath(QStringLiteral("round%1.fdb").arg(++m_round));
    CreateTestDatabase(connection());
    QVERIFY(ConnectDatabase(connection(), TestParameterText()));
    for (const char *key : {"W1DW", "W2DW", "W3DW"})
        LibraryRows::insertSnippet(key, QString::fromLatin1(key), S1, " ", LibraryRows::rtfOf({key}));
    LibraryRows::insertSchema(S1, QStringLiteral("Umowa najmu"), LibraryRows::schemaContent(loadedList));
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    m_bench = std::make_unique<TemplateBench>();
    m_bench->load();
}

void TestSchemaLostUpdate::cleanup()
{
    m_useDialogs.reset();
    m_bench.reset();
    CloseDatabase();
    m_reporter.reset();
}

void TestSchemaLostUpdate::cleanupTestCase() { m_server.stop(); }

// Our client: the schema chosen, one snippet added to its list.
void TestSchemaLostUpdate::loadAndChange()
{
    QVERIFY(m_bench->choose(S1));
    QCOMPARE(m_bench->composer->LBSchem->keys(), loadedList);
    m_bench->composer->LBSchem->appendEntry({QStringLiteral("W3DW"), QStringLiteral("W3DW")});
}

void TestSchemaLostUpdate::changedByAnotherClient_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the other client's list") << false;
    QTest::newRow("Yes stores ours") << true;
}

void TestSchemaLostUpdate::changedByAnotherClient()
{
    QFETCH(bool, yes);
    loadAndChange();
    {
        OtherClient other(connection());
        other.exec(OtherSave);
        other.commit();
    }
    m_dialogs.answer(yes ? MrYes : MrNo);
    m_bench->commands->ZmienSchematClick();
    QCOMPARE(m_dialogs.texts().first(),
             QStringLiteral("Schemat Umowa najmu został zmieniony przez mwisniewska po wczytaniu. Zapisać mimo to?"));
    const StoredSchemaRow row = SchemaRowByKey(S1);
    QCOMPARE(row.listIsNull, !yes);
    QCOMPARE(row.author, yes ? QStringLiteral("anowak") : QStringLiteral("mwisniewska"));
    if (yes) {
        QCOMPARE(row.list, LibraryRows::schemaContent({"W1DW", "W2DW", "W3DW"}));
        QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Zmieniono schemat"));
        // What we stored is what we now hold: the next save asks nothing.
        m_bench->commands->ZmienSchematClick();
        QCOMPARE(m_dialogs.texts().size(), 3);
    } else {
        QCOMPARE(m_dialogs.texts().size(), 1);
        // Asked again at the next save: No forgot nothing.
        m_bench->commands->ZmienSchematClick();
        QCOMPARE(m_dialogs.texts().size(), 2);
    }
    QVERIFY(!IsTransactionActive());
    QVERIFY(m_reporter->texts.isEmpty());
}

// The other client has changed the row and not yet committed: the save
// waits for it instead of reading past it, then finds the change and asks.
// The other client commits only once a look at the server's monitoring
// tables shows our save's lock statement running, that is waiting for the
// row: the wait is seen to happen, not assumed.
void TestSchemaLostUpdate::rowHeldByAnotherClientIsWaitedFor()
{
    loadAndChange();
    OtherClient other(connection());
    other.exec(OtherSave);
    std::atomic<bool> saveEnded = false;
    bool sawTheWait = false;
    QString monitorFailure;
    std::thread commitOnceWaited([&] {
        try {
            const std::unique_ptr<fb::Session> monitor = fb::Session::privateCopy();
            while (!saveEnded) {
                Query look(*monitor);
                look.setSql(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 "
                                           "and MON$ATTACHMENT_ID <> current_connection "
                                           "and MON$SQL_TEXT containing 'with lock'"));
                look.open();
                const bool waiting = look.field(0).value().toLongLong() > 0;
                monitor->commit(); // the next look sees the tables anew
                if (waiting) {
                    sawTheWait = true;
                    other.commit();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } catch (const StoreError &e) {
            monitorFailure = e.text();
        }
    });
    m_dialogs.answerNo();
    m_bench->commands->ZmienSchematClick();
    saveEnded = true;
    commitOnceWaited.join();
    QVERIFY2(monitorFailure.isEmpty(), qPrintable(monitorFailure));
    QVERIFY(sawTheWait);
    QCOMPARE(m_dialogs.texts(),
             QStringList{QStringLiteral("Schemat Umowa najmu został zmieniony przez mwisniewska po wczytaniu. Zapisać mimo to?")});
    QVERIFY(SchemaRowByKey(S1).listIsNull);
    QVERIFY(m_reporter->texts.isEmpty());
}

// Two processes, each with the program's own connection, load the schema
// and save different lists at the same moment: exactly one saves without a
// question, the other is asked (and answers No), and the winner's list is
// what the table holds.
void TestSchemaLostUpdate::twoClientsRace()
{
    loadAndChange();
    QProcess client;
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--save-client"), connection(), S1, QStringLiteral("jkowalski"), QStringLiteral("W2DW")});
    QVERIFY(client.waitForStarted());
    QVERIFY(client.waitForReadyRead(30000));
    QCOMPARE(client.readLine().trimmed(), QByteArray("loaded"));

    client.write("go\n");
    client.waitForBytesWritten();
    m_bench->commands->ZmienSchematClick(); // a question is answered No
    QVERIFY(client.waitForFinished(30000));
    const QByteArray theirs = client.readAllStandardOutput().trimmed();
    QVERIFY2(client.readAllStandardError().isEmpty(), "the other client reported a failure");

    const bool weWereAsked = !m_dialogs.shown().isEmpty()
                             && m_dialogs.shown().first().text.startsWith(QStringLiteral("Schemat Umowa najmu został zmieniony przez"));
    const StoredSchemaRow row = SchemaRowByKey(S1);
    if (weWereAsked) {
        QCOMPARE(theirs, QByteArray("saved"));
        QCOMPARE(row.author, QStringLiteral("jkowalski"));
        QCOMPARE(row.list, LibraryRows::schemaContent({"W2DW"}));
    } else {
        QCOMPARE(theirs, QByteArray("changed"));
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Zmieniono schemat")});
        QCOMPARE(row.author, QStringLiteral("anowak"));
        QCOMPARE(row.list, LibraryRows::schemaContent({"W1DW", "W2DW", "W3DW"}));
    }
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestSchemaLostUpdate::savedAgainWhileAsked_data()
{
    QTest::addColumn<bool>("yesAgain");
    QTest::newRow("No keeps the second save") << false;
    QTest::newRow("Yes stores ours") << true;
}

// Nothing holds the row while the user is asked: the other client saves
// again meanwhile, without waiting. Yes then finds that second save and asks
// once more instead of overwriting it unseen.
void TestSchemaLostUpdate::savedAgainWhileAsked()
{
    QFETCH(bool, yesAgain);
    loadAndChange();
    {
        OtherClient other(connection());
        other.exec(OtherSave);
        other.commit();
    }
    // A list of its own, stored compressed as the program stores lists.
    QByteArray theirList = LibraryRows::schemaContent({"W2DW"});
    DeflateStream(theirList);
    const QByteArray secondSave =
        "update KD_SCHEMATY set GIDA='jkowalski', SCHEMAT=x'" + theirList.toHex() + "' where GID='S1DS'";
    bool savedMeanwhile = false;
    m_dialogs.answerYes([&] {
        OtherClient colleague(connection(), OtherClient::Wait::No);
        savedMeanwhile = colleague.tryChange(secondSave.constData());
    });
    m_dialogs.answer(yesAgain ? MrYes : MrNo);

    m_bench->commands->ZmienSchematClick();

    QVERIFY(savedMeanwhile);
    QCOMPARE(m_dialogs.texts().mid(0, 2),
             (QStringList{QStringLiteral("Schemat Umowa najmu został zmieniony przez mwisniewska po wczytaniu. Zapisać mimo to?"),
                          QStringLiteral("Schemat Umowa najmu został zmieniony przez jkowalski po wczytaniu. Zapisać mimo to?")}));
    const StoredSchemaRow row = SchemaRowByKey(S1);
    QCOMPARE(row.author, yesAgain ? QStringLiteral("anowak") : QStringLiteral("jkowalski"));
    QCOMPARE(row.list, LibraryRows::schemaContent(yesAgain ? QStringList{"W1DW", "W2DW", "W3DW"} : QStringList{"W2DW"}));
    QVERIFY(!IsTransactionActive());
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestSchemaLostUpdate::renamedByAnotherClient_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // in both selectors afterwards
    QTest::newRow("No keeps theirs") << QList<int>{MrNo} << "Umowa najmu (wzor)" << "Umowa najmu";
    QTest::newRow("Yes stores ours") << QList<int>{MrYes} << "Umowa najmu lokalu" << "Umowa najmu lokalu";
    QTest::newRow("renamed again while asked") << QList<int>{MrYes, MrNo} << "Umowa najmu 3" << "Umowa najmu";
}

void TestSchemaLostUpdate::renamedByAnotherClient()
{
    QFETCH(QList<int>, answers);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QVERIFY(m_bench->choose(S1));
    {
        OtherClient other(connection());
        other.exec("update KD_SCHEMATY set TYTUL='Umowa najmu (wzor)' where GID='S1DS'");
        other.commit();
    }
    m_dialogs.answerText(QStringLiteral("Umowa najmu lokalu"));
    bool renamedMeanwhile = answers.size() < 2;
    for (int i = 0; i < answers.size(); ++i) {
        if (i == 0 && answers.size() > 1)
            m_dialogs.answer(answers.at(i), [&] {
                OtherClient colleague(connection(), OtherClient::Wait::No);
                renamedMeanwhile =
                    colleague.tryChange("update KD_SCHEMATY set TYTUL='Umowa najmu 3' where GID='S1DS'");
            });
        else
            m_dialogs.answer(answers.at(i));
    }

    m_bench->commands->ZmienazweSchematuClick();

    QVERIFY(renamedMeanwhile);
    const QString question =
        QStringLiteral("Schemat Umowa najmu został zmieniony przez innego użytkownika po wczytaniu. Zapisać mimo to?");
    QStringList said{QStringLiteral("Nowa nazwa schematu:")};
    for (int i = 0; i < answers.size(); ++i)
        said << question;
    if (answers.last() == MrYes)
        said << QStringLiteral("Zmieniono nazwę schematu");
    QCOMPARE(m_dialogs.texts(), said);
    QCOMPARE(SchemaRowByKey(S1).title, stored);
    QCOMPARE(m_bench->composer->CBSchem->SelectedText(), shown);
    QCOMPARE(m_bench->snippetSelector->ItemEntry(m_bench->snippetSelector->IndexOfKey(S1)).title, shown);
    QVERIFY(!IsTransactionActive());
}

void TestSchemaLostUpdate::deletedByAnotherClient_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("rename") << "rename";
    QTest::newRow("delete") << "delete";
}

// The other client deleted the schema: the command says so, stores and
// deletes nothing, and the schema leaves both selectors.
void TestSchemaLostUpdate::deletedByAnotherClient()
{
    QFETCH(QString, command);
    QVERIFY(m_bench->choose(S1));
    LibraryRows::insertSchema(QStringLiteral("S2DS"), QStringLiteral("Inny"), QByteArray());
    {
        OtherClient other(connection());
        other.exec("delete from KD_SCHEMATY where GID='S1DS'");
        other.commit();
    }
    if (command == "rename") {
        m_dialogs.answerText(QStringLiteral("Umowa najmu lokalu"));
        m_bench->commands->ZmienazweSchematuClick();
    } else {
        m_dialogs.answerYes();
        m_bench->commands->UsunSchematClick();
    }

    const QString gone = QStringLiteral("Schemat Umowa najmu został usunięty przez innego użytkownika.");
    QCOMPARE(m_dialogs.texts().last(), gone);
    QCOMPARE(m_dialogs.shown().last().kind, MessageKind::Warning);
    QVERIFY(!m_dialogs.texts().contains(QStringLiteral("Usunięto schemat")));
    QVERIFY(!SchemaRowByKey(S1).found);
    QVERIFY(!ReadSchemaRow(QStringLiteral("tytul"), QStringLiteral("Umowa najmu lokalu")).found);
    // Its snippets, which the other client left, are not deleted unasked.
    QCOMPARE(OpenQuery(QStringLiteral("select gid from KD_WYCINKI"))->recordCount(), 3);
    CommitIfActive();
    QCOMPARE(m_bench->composer->CBSchem->IndexOfKey(S1), -1);
    QCOMPARE(m_bench->composer->CBSchem->currentIndex(), -1);
    QCOMPARE(m_bench->snippetSelector->IndexOfKey(S1), -1);
    QCOMPARE(m_bench->composer->LBSchem->keys(), loadedList);
    QVERIFY(!IsTransactionActive());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--save-client") == 0)
        return runSaveClient(argc, argv);
    QApplication app(argc, argv);
    TestSchemaLostUpdate test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_schemalostupdate.moc"
