// The program's start and close as the host sees them: the launch check, the
// three start-up failures, the user's status, and the host messages over a
// private session bus (run under dbus-run-session).

#include "app/LaunchCheck.h"
#include "app/Unit1.h"
#include "app/mojeInstal.h"
#include "app/messTes.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace messTes;

class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusedLaunch_data();
    void refusedLaunch();
    void refusedLaunchLeavesNoSettings();
    void noConnection();
    void unknownUser();
    void latestStatusAndStartedMessage();
    void minimiseHoldsUntilRestore();
    void closeNormally_data();
    void closeNormally();
    void endAtOnce();

private:
    QStringList arguments(const QString &user) const
    {
        return {QStringLiteral("folianto"), LaunchCheck::LaunchToken(), user};
    }
    void addUser(const QString &id, int status, const char *dataInit);
    std::unique_ptr<TForm1> start(const QStringList &args, TForm1::StartResult expected);
    // Host messages seen by the listener, as "name wparam lparam".
    QStringList heard();

    QDBusConnection m_listenerBus{QString()};
    std::unique_ptr<HostChannel> m_programChannel;
    std::unique_ptr<HostChannel> m_listener;
    std::unique_ptr<QSignalSpy> m_heard;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedResponder> m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
};

void TestStartUp::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus: run under dbus-run-session");
    InstallDialogFailureReporter();
    m_listenerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                  QStringLiteral("test-host"));
    QVERIFY(m_listenerBus.isConnected());
}

void TestStartUp::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName),
                                             m_db->path());
    m_dialogs = std::make_unique<ScriptedResponder>();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(m_dialogs.get());
    m_programChannel = std::make_unique<HostChannel>(QDBusConnection::sessionBus());
    m_listener = std::make_unique<HostChannel>(m_listenerBus);
    QVERIFY(m_listener->listen());
    m_heard = std::make_unique<QSignalSpy>(m_listener.get(), &HostChannel::hostMessage);
}

void TestStartUp::cleanup()
{
    m_heard.reset();
    m_listener.reset();
    m_programChannel.reset();
    m_useDialogs.reset();
    m_dialogs.reset();
    m_db.reset();
}

void TestStartUp::addUser(const QString &id, int status, const char *dataInit)
{
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser),
                          {id, status, QString::fromLatin1(dataInit)}, QStringLiteral("SIS")));
}

std::unique_ptr<TForm1> TestStartUp::start(const QStringList &args, TForm1::StartResult expected)
{
    auto form = std::make_unique<TForm1>(args, m_programChannel.get());
    const TForm1::StartResult result = form->FormCreate();
    if (result != expected)
        qWarning() << "start-up ended" << int(result) << "expected" << int(expected)
                   << m_dialogs->texts();
    return result == expected ? std::move(form) : nullptr;
}

QStringList TestStartUp::heard()
{
    // A last message sent the program's way: the bus delivers one sender's
    // messages in order, so once the listener has it, everything the
    // program sent before has arrived too.
    const QString last = QStringLiteral("end-of-messages");
    if (!m_programChannel->send(last, 0, 0))
        return {QStringLiteral("(the last message could not be sent)")};
    const bool arrived = QTest::qWaitFor([&] {
        return !m_heard->isEmpty() && m_heard->constLast().at(0).toString() == last;
    });
    QStringList out;
    for (const QList<QVariant> &args : *m_heard)
        out << QStringLiteral("%1 %2 %3").arg(messageLabel(args[0].toString()))
                   .arg(args[1].toUInt()).arg(args[2].toUInt());
    m_heard->clear();
    if (!arrived)
        return out << QStringLiteral("(the last message never arrived)");
    out.removeLast();
    return out;
}

void TestStartUp::refusedLaunch_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no parameters") << QStringList{QStringLiteral("folianto")};
    QTest::newRow("wrong token") << QStringList{QStringLiteral("folianto"),
                                                QStringLiteral("00000000000000000000000000000000"),
                                                QStringLiteral("devov")};
    QTest::newRow("token in the wrong place")
        << QStringList{QStringLiteral("folianto"), QStringLiteral("devov"), LaunchCheck::LaunchToken()};
}

// A start that is not the host's: one plain message, and the database is
// not even looked for.
void TestStartUp::refusedLaunch()
{
    QFETCH(QStringList, args);
    addUser(QStringLiteral("devov"), 1, "2024-01-01 08:00:00");
    CloseDatabase();
    QVERIFY(start(args, TForm1::StartResult::Ended));
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().what, ScriptedResponder::What::Plain);
    QCOMPARE(m_dialogs->shown().first().text, QString::fromUtf8(LaunchCheck::RefusedText));
    QVERIFY(!IsTransactionActive());
    QCOMPARE(ConnectionString(), m_db->path()); // no new connection was tried
    QCOMPARE(heard(), QStringList());
}

// Not even the host's settings file is created (or its folder made
// private) by a start that is not the host's.
void TestStartUp::refusedLaunchLeavesNoSettings()
{
    const QString file = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                   QLatin1String(ConnectionSettingsKeys::Organization),
                                   QLatin1String(ConnectionSettingsKeys::Application))
                             .fileName();
    const QString folder = QFileInfo(file).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());

    QVERIFY(start({QStringLiteral("folianto"), QStringLiteral("00000000000000000000000000000000"),
                   QStringLiteral("devov")},
                  TForm1::StartResult::Ended));
    QCOMPARE(m_dialogs->texts(), QStringList{QString::fromUtf8(LaunchCheck::RefusedText)});
    QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
}

// The fixed first line, then which database and why, so that a user or an
// administrator can act; never the password.
void TestStartUp::noConnection()
{
    const QString missing = m_db->folder() + QStringLiteral("/missing.fdb");
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), missing);
    QVERIFY(start(arguments(QStringLiteral("devov")), TForm1::StartResult::Ended));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Nie mogę połączyć się z bazą\n\nBaza: ") + missing
                                             + QStringLiteral("\nPowód: nie ma takiego pliku bazy danych")});
    QCOMPARE(m_dialogs->shown().first().what, ScriptedResponder::What::Plain);
    QVERIFY(!m_dialogs->texts().first().contains(DatabasePassword()));
    QCOMPARE(heard(), QStringList());
}

void TestStartUp::unknownUser()
{
    addUser(QStringLiteral("devov"), 1, "2024-01-01 08:00:00");
    // Letter case counts: "Devov" is somebody else.
    QVERIFY(start(arguments(QStringLiteral("Devov")), TForm1::StartResult::Ended));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Nie znaleziono użytkownika")});
    QCOMPARE(m_dialogs->shown().first().what, ScriptedResponder::What::Plain);
    QCOMPARE(heard(), QStringList());
}

void TestStartUp::latestStatusAndStartedMessage()
{
    addUser(QStringLiteral("anna"), 5, "2020-03-01 08:00:00");
    addUser(QStringLiteral("anna"), 2, "2023-06-15 12:30:00");
    addUser(QStringLiteral("anna"), 9, "2021-11-20 09:00:00");
    addUser(QStringLiteral("jan"), 7, "2024-01-01 08:00:00");
    auto form = start(arguments(QStringLiteral("anna")), TForm1::StartResult::Running);
    QVERIFY(form);
    QCOMPARE(form->UserId, QStringLiteral("anna"));
    QCOMPARE(form->UserStatus, 2);
    QVERIFY(m_dialogs->shown().isEmpty());
    QCOMPARE(heard(), QStringList{QStringLiteral("HostNotifyMessage 7 7")});
}

void TestStartUp::minimiseHoldsUntilRestore()
{
    addUser(QStringLiteral("devov"), 1, "2024-01-01 08:00:00");
    auto form = start(arguments(QStringLiteral("devov")), TForm1::StartResult::Running);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QVERIFY(m_listener->send(QLatin1String(HostMinimizeMessage), 0, 1));
    QTRY_VERIFY(form->isMinimized());
    QVERIFY(form->HostMinimized);
    // The user brings it back: it goes down again at once.
    form->showNormal();
    QTRY_VERIFY(form->isMinimized());
    // Only the low byte counts: 0x0101 is another "minimise". The program's
    // channel tells its listeners in the order they connected, the window
    // first: once the spy has the message, the window has handled it.
    QSignalSpy delivered(m_programChannel.get(), &HostChannel::hostMessage);
    QVERIFY(m_listener->send(QLatin1String(HostMinimizeMessage), 0, 0x0101));
    QTRY_COMPARE(delivered.count(), 1);
    QVERIFY(form->HostMinimized);
    QVERIFY(form->isMinimized());

    QVERIFY(m_listener->send(QLatin1String(HostMinimizeMessage), 0, 2));
    QTRY_VERIFY(!form->isMinimized());
    QVERIFY(!form->HostMinimized);
    form->showMinimized();
    form->showNormal();
    // A window held down by the host would now have a queued call to go
    // down again: run whatever is queued for it.
    QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    QVERIFY(!form->isMinimized());
}

void TestStartUp::closeNormally_data()
{
    QTest::addColumn<quint32>("lparam");
    QTest::newRow("low byte 0") << 0u;
    QTest::newRow("0x0100: low byte 0") << 0x0100u;
}

// Commit what reads left open, then tell the host the program is going.
void TestStartUp::closeNormally()
{
    QFETCH(quint32, lparam);
    addUser(QStringLiteral("devov"), 1, "2024-01-01 08:00:00");
    auto form = start(arguments(QStringLiteral("devov")), TForm1::StartResult::Running);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    bool ended = false;
    form->setEndApplication([&ended] { ended = true; });
    QCOMPARE(heard(), QStringList{QStringLiteral("HostNotifyMessage 7 7")});
    QVERIFY(IsTransactionActive());

    QVERIFY(m_listener->send(QLatin1String(HostCloseMessage), 0, lparam));
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(!IsTransactionActive());
    QCOMPARE(heard(), QStringList{QStringLiteral("HostNotifyMessage 7 7")});
    QVERIFY(!ended);
}

// Any other low byte ends the program at once: nothing committed, nothing said.
void TestStartUp::endAtOnce()
{
    addUser(QStringLiteral("devov"), 1, "2024-01-01 08:00:00");
    auto form = start(arguments(QStringLiteral("devov")), TForm1::StartResult::Running);
    QVERIFY(form);
    form->show();
    bool ended = false;
    form->setEndApplication([&ended] { ended = true; });
    QCOMPARE(heard().size(), 1);

    QVERIFY(m_listener->send(QLatin1String(HostCloseMessage), 0, 1));
    QTRY_VERIFY(ended);
    QVERIFY(IsTransactionActive());
    // Even if the window goes away afterwards, the close sequence stays undone.
    form->close();
    QVERIFY(IsTransactionActive());
    QCOMPARE(heard(), QStringList());
}

int main(int argc, char **argv)
{
    // Private settings: the tests write the host's "serverName".
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    TestStartUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
