// The layer against a real Firebird server of the test's own, on a loopback
// port: connecting, reading and writing, failed logins and why, a path with
// Polish letters, a server that stops answering, and a server restart.

#include "store/ConnectionSettings.h"
#include "store/Cp1250.h"
#include "store/FbClient.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/CipherFile.h"
#include "tests/common/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// The limit for unacknowledged data on this process's socket to the server
// (milliseconds), with keepalive on; -1 when there is no such socket or
// keepalive is off.
int deadPeerLimitToward(int port)
{
    for (const QString &entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        const int fd = entry.toInt();
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue;
        const int peerPort = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in *>(&peer)->sin_port)
                             : peer.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&peer)->sin6_port)
                                                          : 0;
        int keepAlive = 0;
        unsigned limit = 0;
        socklen_t size = sizeof keepAlive;
        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size);
        size = sizeof limit;
        if (peerPort == port && keepAlive && ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, &size) == 0)
            return int(limit);
    }
    return -1;
}

} // namespace

class TestRemote : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void connectReadWrite();
    void failedConnections_data();
    void failedConnections();
    void serverNameForms_data();
    void serverNameForms();
    void polishLettersInTheServerPath();
    void stoppedServerFailsTheConnectInTime();
    void stoppedServerStatementTimesOut();
    void serverRestartIsReconnected();

private:
    QString connectionString() const { return m_server.connectionString(m_path); }
    PrivateServer m_server;
    PrivateServer m_ipv6Server{QStringLiteral("::1")}; // started by the first test that needs it
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<RecordingReporter> m_reporter;
};

void TestRemote::initTestCase()
{
    if (!PrivateServer::isAvailable())
        QSKIP("the Firebird server is not installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    m_path = m_dir.filePath("remote.fdb");
    CreateTestDatabase(connectionString());
}

void TestRemote::init()
{
    m_reporter = std::make_unique<RecordingReporter>();
    QVERIFY(ConnectDatabase(connectionString(), TestParameterText()));
}

void TestRemote::cleanup()
{
    CloseDatabase();
    m_reporter.reset();
}

void TestRemote::cleanupTestCase()
{
    m_server.stop();
    m_ipv6Server.stop();
}

void TestRemote::connectReadWrite()
{
    // A server gone from the network is noticed within the store's time.
    QCOMPARE(deadPeerLimitToward(m_server.port()), CurrentStoreLimits().deadPeerSeconds * 1000);
    QVERIFY(ExecStatement("delete from KD_GRUPYWYC"));
    const QString name = QStringLiteral("§ Zażółć gęślą jaźń");
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G1", name}));
    QueryPtr q = OpenQuery("select grupa, cast(trim(trailing from grupa) as varchar(80) character set octets) "
                           "as raw from KD_GRUPYWYC where gid=:gid",
                           {"G1"});
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(StoredText(q->fieldByName("grupa")), name);
    QCOMPARE(StoredBytes(q->fieldByName("raw")), QByteArray("\xA7 Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1"));
    QVERIFY(CommitIfActive());
    QVERIFY(m_reporter->texts.isEmpty());
}

void TestRemote::failedConnections_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << QString() << "user_name=SYSDBA\rpassword=wrong"
                                    << "nieprawidłowa nazwa użytkownika lub hasło bazy danych";
    QTest::newRow("missing file") << "missing" << TestParameterText() << "nie ma takiego pliku bazy danych";
    QTest::newRow("not a database") << "text" << TestParameterText()
                                    << "plik nie jest bazą danych albo jest uszkodzony";
    QTest::newRow("unresolvable host") << "no-such-host.invalid:/tmp/x.fdb" << TestParameterText()
                                       << "nie można odnaleźć serwera „no-such-host.invalid”";
    QTest::newRow("nobody listens") << "localhost/1:/tmp/x.fdb" << TestParameterText()
                                    << "serwer jest nieosiągalny: nie przyjmuje połączeń "
                                       "(wyłączony, zły port albo zapora sieciowa)";
    QTest::newRow("unresolvable host in a URL") << "inet://no-such-host.invalid:3051//tmp/x.fdb"
                                                << TestParameterText()
                                                << "nie można odnaleźć serwera „no-such-host.invalid”";
    QTest::newRow("nobody listens on IPv6") << "[::1]/1:/tmp/x.fdb" << TestParameterText()
                                            << "serwer jest nieosiągalny: nie przyjmuje połączeń "
                                               "(wyłączony, zły port albo zapora sieciowa)";
    QTest::newRow("held by the server, opened here") << "local" << TestParameterText()
                                                     << "baza jest otwarta przez inny program";
}

void TestRemote::failedConnections()
{
    QFETCH(QString, target);
    QFETCH(QString, params);
    QFETCH(QString, reason);
    if (target.isEmpty()) {
        target = connectionString();
    } else if (target == "missing") {
        target = m_server.connectionString(m_dir.filePath("missing.fdb"));
    } else if (target == "text") {
        QFile f(m_dir.filePath("text.fdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
        target = m_server.connectionString(f.fileName());
    }
    // The server holds the file for a client of its own while it is opened
    // here with the embedded engine.
    fb::Ref<Firebird::IAttachment> holder;
    if (target == "local") {
        const QByteArray dpb = fb::buildDpb({TestUser, TestPassword});
        const QByteArray name = connectionString().toUtf8();
        fb::call([&] {
            fb::Status st;
            holder.reset(fb::provider()->attachDatabase(&st, name.constData(), unsigned(dpb.size()),
                                                        reinterpret_cast<const unsigned char *>(dpb.constData())));
        });
        target = m_path;
    }
    QVERIFY(!ConnectDatabase(target, params));
    QCOMPARE(LastConnectionFailure().reason, reason);
    QVERIFY(!LastConnectionFailure().reason.contains("wrong"));
    QVERIFY(m_reporter->texts.isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath("missing.fdb")));
}

// The forms of a server's name the client reads connect, IPv6 addresses
// included, to a server on 127.0.0.1 or on ::1 (%1 the port, %2 the path).
void TestRemote::serverNameForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("ipv6");
    QTest::newRow("host and port") << "localhost/%1:%2" << false;
    QTest::newRow("address and port") << "127.0.0.1/%1:%2" << false;
    QTest::newRow("inet URL") << "inet://localhost:%1/%2" << false;
    QTest::newRow("inet4 URL") << "inet4://127.0.0.1:%1/%2" << false;
    QTest::newRow("IPv6 address and port") << "[::1]/%1:%2" << true;
    QTest::newRow("inet URL, IPv6 address") << "inet://[::1]:%1/%2" << true;
    QTest::newRow("inet6 URL") << "inet6://[::1]:%1/%2" << true;
}

void TestRemote::serverNameForms()
{
    QFETCH(QString, form);
    QFETCH(bool, ipv6);
    CloseDatabase();
    PrivateServer &server = ipv6 ? m_ipv6Server : m_server;
    const QString path = ipv6 ? m_dir.filePath("ipv6.fdb") : m_path;
    if (ipv6 && !m_ipv6Server.isRunning()) {
        if (!m_ipv6Server.start())
            QSKIP(qPrintable("no Firebird server on ::1 here: " + m_ipv6Server.error()));
        CreateTestDatabase(QStringLiteral("[::1]/%1:%2").arg(server.port()).arg(path));
    }
    const QString name = form.arg(server.port()).arg(path);
    QVERIFY2(ConnectDatabase(name, TestParameterText()), qPrintable(LastConnectionFailure().reason));
    // The server saw the client come over the address family of the form.
    QueryPtr q = OpenQuery("select trim(mon$remote_protocol) as protocol, trim(mon$remote_address) as address "
                           "from mon$attachments where mon$attachment_id = current_connection");
    QCOMPARE(StoredText(q->fieldByName("protocol")), ipv6 ? QStringLiteral("TCPv6") : QStringLiteral("TCPv4"));
    QCOMPARE(StoredText(q->fieldByName("address")).section(u'/', 0, 0), // the client's address/port
             ipv6 ? QStringLiteral("::1") : QStringLiteral("127.0.0.1"));
    q.reset();
    QVERIFY(CommitIfActive());
    QVERIFY(m_reporter->texts.isEmpty());
}

// The server finds "księgowość.fdb" under its UTF-8 name, also when a
// connection file written in CP1250 names it.
void TestRemote::polishLettersInTheServerPath()
{
    const QString path = m_dir.filePath(QStringLiteral("księgowość.fdb"));
    const QString name = m_server.connectionString(path);
    CreateTestDatabase(name);
    QVERIFY(QFileInfo::exists(path));

    QVERIFY(ConnectDatabase(name, TestParameterText()));
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G1", QStringLiteral("Księgowość")}));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 1);
    CloseDatabase();

    const QString cip = m_dir.filePath("polaczenie.cip");
    QFile f(cip);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(EncipherConnectionText("UserName=SYSDBA\r\nPassword=" + QByteArray(TestPassword) + "\r\nAlias=" + toCp1250(name),
                     CipherPassPhrase()));
    f.close();
    QVERIFY(ConnectDatabase(cip, {}));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 1);
    QVERIFY(m_reporter->texts.isEmpty());
}

// A server that accepts the connection but never answers (stopped with
// SIGSTOP): connecting gives up after the connect timeout, not never.
void TestRemote::stoppedServerFailsTheConnectInTime()
{
    CloseDatabase();
    StoreLimits limits;
    limits.connectTimeoutSeconds = 2;
    SetStoreLimits(limits);
    QVERIFY(m_server.suspend());
    QElapsedTimer clock;
    clock.start();
    const bool connected = ConnectDatabase(connectionString(), TestParameterText());
    const qint64 waited = clock.elapsed();
    QVERIFY(m_server.resume());
    SetStoreLimits(StoreLimits{});
    QVERIFY(!connected);
    // Without the timeout the client waits three minutes.
    QVERIFY2(waited < 20000, qPrintable(QString::number(waited)));
    QCOMPARE(LastConnectionFailure().reason, QStringLiteral("serwer nie odpowiada"));
    QVERIFY(ConnectDatabase(connectionString(), TestParameterText()));
}

// Without a window (a tool, a benchmark) nobody can press "Przerwij": the
// statement timeout alone ends the wait for a stopped server, and the
// statement after it connects again.
void TestRemote::stoppedServerStatementTimesOut()
{
    StoreLimits limits;
    limits.statementTimeoutSeconds = 1;
    SetStoreLimits(limits);
    QVERIFY(ExecStatement("delete from KD_GRUPYWYC"));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 0); // connected, the transaction open
    QVERIFY(m_server.suspend());
    QueryPtr q = NewQuery();
    const bool read = RunQuery(*q, Sql::AllSnippetGroups);
    QVERIFY(m_server.resume());
    SetStoreLimits(StoreLimits{});
    QVERIFY(!read);
    QCOMPARE(m_reporter->texts,
             QStringList{QStringLiteral("Błąd:\rPołączenie z bazą zostało przerwane; następne polecenie połączy się "
                                        "ponownie.\rSerwer nie odpowiedział w ciągu 1 s; przerwano czekanie.")});
    QVERIFY(!IsTransactionActive());
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G1", "one"}));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 1);
}

void TestRemote::serverRestartIsReconnected()
{
    QVERIFY(ExecStatement("delete from KD_GRUPYWYC"));
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G1", "one"}));

    // Restarted between commands: the next statement connects again.
    m_server.stop();
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 1);
    QVERIFY(m_reporter->texts.isEmpty());

    // Restarted while a read held the transaction open: that statement fails
    // and is reported once, the next one works.
    QVERIFY(IsTransactionActive());
    m_server.stop();
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    QueryPtr q = NewQuery();
    QVERIFY(!RunQuery(*q, Sql::AllSnippetGroups));
    QCOMPARE(m_reporter->texts.size(), 1);
    QVERIFY(m_reporter->texts[0].startsWith(QStringLiteral("Błąd:\r")));
    QVERIFY(!IsTransactionActive());
    QVERIFY(ExecStatement(Sql::InsertSnippetGroup, {"G2", "two"}));
    QCOMPARE(OpenQuery(Sql::AllSnippetGroups)->recordCount(), 2);
    // The new connection, too, notices a server gone from the network.
    QCOMPARE(deadPeerLimitToward(m_server.port()), CurrentStoreLimits().deadPeerSeconds * 1000);
}

QTEST_GUILESS_MAIN(TestRemote)
#include "tst_remote.moc"
