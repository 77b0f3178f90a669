// A server that stops answering (its process stopped with SIGSTOP) never
// freezes the window: after a moment the box "Czekam na odpowiedź serwera …"
// offers "Przerwij"; pressing it, or the statement timeout, ends the
// command with a Polish message, nothing of it is stored, and once the
// server runs again the next command connects anew and works.

#include "store/FbSession.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/CommandRunner.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"
#include "ui/ServerWaitBox.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using What = ScriptedResponder::What;

namespace {

const QString Lost = QStringLiteral("Połączenie z bazą zostało przerwane; następne polecenie połączy się ponownie.");
const QString Stopped = QStringLiteral("Przerwano czekanie na odpowiedź serwera.");

int groupCount()
{
    return OpenQuery(QString::fromLatin1(Sql::AllSnippetGroups))->recordCount();
}

} // namespace

class TestServerWait : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void quickStatementShowsNoBox();
    void stoppedServer_data();
    void stoppedServer();
    void nothingHalfDoneIsStored();
    void stoppedCommitSaysItsOutcomeIsUnknown();
    void nothingElseRunsDuringTheWait();
    void connectingCanBeStopped();
    void realBoxNamesItsButtonAndStops_data();
    void realBoxNamesItsButtonAndStops();

private:
    // The texts shown after the box, in order.
    QStringList shownAfterBox() const;

    PrivateServer m_server;
    QTemporaryDir m_dir;
    QString m_connection;
    ScriptedResponder m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

void TestServerWait::initTestCase()
{
    if (!PrivateServer::isAvailable())
        QSKIP("the Firebird server is not installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    m_connection = m_server.connectionString(m_dir.filePath(QStringLiteral("wait.fdb")));
    CreateDatabaseFile(m_connection, TestUser, TestPassword);
    InstallDialogFailureReporter();
}

void TestServerWait::init()
{
    m_dialogs.clear();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(&m_dialogs);
    QVERIFY(ConnectDatabase(m_connection, TestParameterText()));
    QVERIFY(ExecStatement(QStringLiteral("delete from KD_GRUPYWYC")));
}

void TestServerWait::cleanup()
{
    m_server.resume();
    CloseDatabase();
    SetStoreLimits(StoreLimits{});
    m_useDialogs.reset();
}

void TestServerWait::cleanupTestCase() { m_server.stop(); }

QStringList TestServerWait::shownAfterBox() const
{
    QStringList out;
    bool afterBox = false;
    for (const ScriptedResponder::Shown &s : m_dialogs.shown()) {
        if (afterBox)
            out << s.text;
        afterBox = afterBox || s.what == What::ServerWait;
    }
    return out;
}

void TestServerWait::quickStatementShowsNoBox()
{
    QVERIFY(RunCommand([] { QVERIFY(ExecStatement(QLatin1String(Sql::InsertSnippetGroup), {"G1", "Umowy"})); }));
    QCOMPARE(groupCount(), 1);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestServerWait::stoppedServer_data()
{
    QTest::addColumn<bool>("press");
    QTest::addColumn<QString>("why");
    QTest::newRow("Przerwij") << true << Stopped;
    QTest::newRow("the statement timeout, nobody presses")
        << false << QStringLiteral("Serwer nie odpowiedział w ciągu 2 s; przerwano czekanie.");
}

void TestServerWait::stoppedServer()
{
    QFETCH(bool, press);
    QFETCH(QString, why);
    StoreLimits limits;
    limits.statementTimeoutSeconds = 2;
    SetStoreLimits(limits);
    if (press)
        m_dialogs.pressStop();

    QVERIFY(m_server.suspend());
    QVERIFY(!RunCommand([] { groupCount(); }));

    QCOMPARE(m_dialogs.shown().size(), 2);
    const ScriptedResponder::Shown box = m_dialogs.shown().first();
    QCOMPARE(box.what, What::ServerWait);
    QCOMPARE(box.text, QStringLiteral("Czekam na odpowiedź serwera …"));
    QCOMPARE(box.result, press ? int(MrAbort) : int(MrNone));
    QCOMPARE(m_dialogs.shown().last().kind, MessageKind::Error);
    QCOMPARE(shownAfterBox(), QStringList{QStringLiteral("Błąd:\r") + Lost + u'\r' + why});
    QVERIFY(!fb::Session::instance().isConnected());
    QVERIFY(!IsTransactionActive());

    // The server runs again: the next command connects anew and works.
    QVERIFY(m_server.resume());
    m_dialogs.clear();
    QVERIFY(RunCommand([] { QVERIFY(ExecStatement(QLatin1String(Sql::InsertSnippetGroup), {"G1", "Umowy"})); }));
    QCOMPARE(groupCount(), 1);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// The first change of a unit went through, the second waits on a stopped
// server and is stopped: the unit stores neither.
void TestServerWait::nothingHalfDoneIsStored()
{
    m_dialogs.pressStop();
    const bool completed = RunCommand([this] {
        UnitOfWork work;
        ChangeRows(QLatin1String(Sql::InsertSnippetGroup), {"G1", "Umowy"});
        QVERIFY(m_server.suspend());
        ChangeRows(QLatin1String(Sql::InsertSnippetGroup), {"G2", "Pisma"});
        work.commit();
    });
    QVERIFY(!completed);
    QCOMPARE(shownAfterBox(), QStringList{QStringLiteral("Błąd:\r") + Lost + u'\r' + Stopped});
    QVERIFY(m_server.resume());
    QCOMPARE(groupCount(), 0);
}

// A commit the user stops waiting for may have reached the server before it
// stopped: the message says that nobody can tell.
void TestServerWait::stoppedCommitSaysItsOutcomeIsUnknown()
{
    m_dialogs.pressStop();
    QVERIFY(!RunCommand([this] {
        UnitOfWork work;
        ChangeRows(QLatin1String(Sql::InsertSnippetGroup), {"G1", "Umowy"});
        QVERIFY(m_server.suspend());
        work.commit();
    }));
    QCOMPARE(shownAfterBox(), QStringList{QStringLiteral("Błąd:\r") + Lost + u'\r' + Stopped + u'\r'
                                          + QStringLiteral("Nie wiadomo, czy serwer zdążył zapisać zmiany.")});
    QVERIFY(!IsTransactionActive());
    QVERIFY(m_server.resume());
    QVERIFY(groupCount() <= 1);
}

// While a command waits, events are handled but nothing else may reach the
// database: a command started by a timer does not run, a statement sent
// directly is refused, and the idle commit stays away.
void TestServerWait::nothingElseRunsDuringTheWait()
{
    StoreLimits limits;
    limits.statementTimeoutSeconds = 2;
    limits.idleCommitSeconds = 1;
    SetStoreLimits(limits);
    QCOMPARE(groupCount(), 0); // the transaction is open: the idle commit is due in a second
    QVERIFY(IsTransactionActive());

    bool otherStarted = true;
    bool otherRan = false;
    QString refused;
    QTimer during;
    during.setSingleShot(true);
    connect(&during, &QTimer::timeout, this, [&] {
        QVERIFY(IsWaitingForServer());
        otherStarted = RunCommand([&] { otherRan = true; });
        try {
            QueryPtr q = NewQuery();
            q->setSql(QString::fromLatin1(Sql::AllSnippetGroups));
            q->open();
        } catch (const StoreError &e) {
            refused = e.text();
        }
    });
    QVERIFY(m_server.suspend());
    during.start(1500); // the box is up by then, waiting for the timeout
    QVERIFY(!RunCommand([] { groupCount(); }));

    QVERIFY(!during.isActive());
    QVERIFY(!otherStarted);
    QVERIFY(!otherRan);
    QCOMPARE(refused, QStringLiteral("Poprzednie polecenie czeka jeszcze na odpowiedź serwera."));
    // The timeout's message and nothing else: no failed idle commit.
    QCOMPARE(shownAfterBox(), QStringList{QStringLiteral("Błąd:\r") + Lost + u'\r'
                                          + QStringLiteral("Serwer nie odpowiedział w ciągu 2 s; przerwano czekanie.")});
    QVERIFY(!IsWaitingForServer());
}

// Connecting to a stopped server can be stopped too; the attempt left
// behind gives its connection back when it ends.
void TestServerWait::connectingCanBeStopped()
{
    CloseDatabase();
    QVERIFY(m_server.suspend());
    m_dialogs.pressStop();
    QVERIFY(!ConnectDatabase(m_connection, TestParameterText()));
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().what, What::ServerWait);
    QCOMPARE(LastConnectionFailure().reason, Stopped);
    QVERIFY(m_server.resume());
    QVERIFY(ConnectDatabase(m_connection, TestParameterText()));
    QCOMPARE(groupCount(), 0);
}

// The real box: its texts and names; Enter and the space bar, typed by a
// user busy in the document as it comes up, leave it; a click on
// "Przerwij" or Esc ends the wait.
void TestServerWait::realBoxNamesItsButtonAndStops_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("click on Przerwij") << true;
    QTest::newRow("Esc") << false;
}

void TestServerWait::realBoxNamesItsButtonAndStops()
{
    QFETCH(bool, click);
    RealDialogResponder real;
    ScopedDialogResponder useReal(&real);
    RecordingReporter reporter;
    QString title, label, boxName, buttonText, buttonName;
    bool keptByTyping = false;
    QTimer findBox;
    connect(&findBox, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("ServerWaitBox"))
            return;
        findBox.stop();
        title = box->windowTitle();
        boxName = box->accessibleName();
        label = box->findChild<QLabel *>(QStringLiteral("Message"))->text();
        auto *stop = box->findChild<QPushButton *>(QStringLiteral("Przerwij"));
        buttonText = stop->text();
        buttonName = stop->accessibleName();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Space);
        keptByTyping = box->isVisible();
        if (click)
            QTest::mouseClick(stop, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    findBox.start(50);
    QVERIFY(m_server.suspend());
    QueryPtr q = NewQuery();
    QVERIFY(!RunQuery(*q, QString::fromLatin1(Sql::AllSnippetGroups)));

    QCOMPARE(title, ApplicationTitle());
    QCOMPARE(label, QStringLiteral("Czekam na odpowiedź serwera …"));
    QCOMPARE(boxName, label);
    QCOMPARE(buttonText, QStringLiteral("Przerwij"));
    QCOMPARE(buttonName, QStringLiteral("Przerwij"));
    QVERIFY(keptByTyping);
    QCOMPARE(reporter.texts, QStringList{QStringLiteral("Błąd:\r") + Lost + u'\r' + Stopped});
    QVERIFY(m_server.resume());
    QCOMPARE(groupCount(), 0);
}

int main(int argc, char **argv)
{
    FoliantoApplication app(argc, argv); // installs the wait hook, as the program does
    TestServerWait test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverwait.moc"
