// Reaching a server: where a database name points, the quick look at the
// server's port before the client connects, and the dead-peer timing given
// to new sockets only. (How soon a server gone from the network is noticed
// is measured by bench/dead-peer.sh: it needs a network of its own.)

#include "store/DeadPeer.h"
#include "store/ServerName.h"
#include "store/ServerProbe.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

// Registering the enum lets the data table hold AddressFamily values in its columns and lets
// QFETCH and QTEST read them back.
Q_DECLARE_METATYPE(fb::AddressFamily)

namespace {

// A listening socket on a free loopback port; closed with the object.
struct Listener {
    // The socket is made in the member initializer, before the constructor body binds it.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    Listener()
    {
        // Value-initialising leaves sin_port at zero, so bind asks the kernel for any free port;
        // getsockname then writes the chosen port back into addr.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        // Each step runs only if the one before it succeeded. If any step fails, port stays 0,
        // which is why the tests check for a port above zero before using it.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            port = ntohs(addr.sin_port);
    }
    // Closing the socket ends listening, so a port taken from a Listener that has gone out of
    // scope turns connections away.
    ~Listener() { ::close(fd); }
};

// Makes a blocking connect to a loopback port and ignores its result; the caller owns the
// descriptor and closes it. Against a Listener the kernel completes the handshake into the
// backlog, so the connection stands even though nothing calls accept.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    return fd;
}

// Reads the TCP_USER_TIMEOUT option, in milliseconds. A socket that never had the option set reads
// 0, and a failed getsockopt also leaves the initial 0.
unsigned userTimeout(int fd)
{
    unsigned value = 0;
    socklen_t length = sizeof value;
    ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &value, &length);
    return value;
}

} // namespace

// QtTest runs the slots in turn and calls serverName once for each row that serverName_data adds.
class TestNetwork : public QObject {
    Q_OBJECT
private slots:
    void serverName_data();
    void serverName();
    void probe();
    void deadPeerTimingOnNewSocketsOnly();
};

// Every form of a database name, as the database client here reads it
// (checked against the client: it names the host it then fails to reach).
void TestNetwork::serverName_data()
{
    using fb::AddressFamily;
    // The first column is the input and the rest are expected fields. QTEST looks columns up by
    // these names, so they must match the strings used in serverName.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("service");
    QTest::addColumn<AddressFamily>("family");
    QTest::addColumn<QByteArray>("path");
    const auto any = AddressFamily::Any;
    // A null array stands for a part the name does not give, such as a missing port or service.
    const QByteArray none;
    QTest::newRow("host") << QByteArray("serwer:/srv/baza.fdb") << true << QByteArray("serwer") << none << any
                          << QByteArray("/srv/baza.fdb");
    QTest::newRow("host and port") << QByteArray("serwer/3051:/srv/baza.fdb") << true << QByteArray("serwer")
                                   << QByteArray("3051") << any << QByteArray("/srv/baza.fdb");
    QTest::newRow("host and service") << QByteArray("10.0.0.5/gds_db:baza") << true << QByteArray("10.0.0.5")
                                      << QByteArray("gds_db") << any << QByteArray("baza");
    QTest::newRow("host and alias") << QByteArray("localhost:demo") << true << QByteArray("localhost") << none
                                    << any << QByteArray("demo");
    QTest::newRow("IPv6 and port") << QByteArray("[::1]/3051:/srv/baza.fdb") << true << QByteArray("::1")
                                   << QByteArray("3051") << any << QByteArray("/srv/baza.fdb");
    QTest::newRow("IPv6") << QByteArray("[::1]:/srv/baza.fdb") << true << QByteArray("::1") << none << any
                          << QByteArray("/srv/baza.fdb");
    QTest::newRow("IPv6, full address") << QByteArray("[fd00::2]/3050:/a.fdb") << true << QByteArray("fd00::2")
                                        << QByteArray("3050") << any << QByteArray("/a.fdb");
    QTest::newRow("inet URL with port") << QByteArray("inet://serwer:3051/baza") << true << QByteArray("serwer")
                                        << QByteArray("3051") << any << QByteArray("baza");
    QTest::newRow("inet URL, absolute path") << QByteArray("inet://serwer:3051//srv/baza.fdb") << true
                                             << QByteArray("serwer") << QByteArray("3051") << any
                                             << QByteArray("/srv/baza.fdb");
    QTest::newRow("inet URL without port") << QByteArray("inet://serwer/baza") << true << QByteArray("serwer")
                                           << none << any << QByteArray("baza");
    QTest::newRow("inet URL, IPv6 and port") << QByteArray("inet://[::1]:3051/baza") << true << QByteArray("::1")
                                             << QByteArray("3051") << any << QByteArray("baza");
    QTest::newRow("inet URL, IPv6") << QByteArray("inet://[::1]/baza") << true << QByteArray("::1") << none << any
                                    << QByteArray("baza");
    // With an empty host part the URL form takes localhost as its server.
    QTest::newRow("inet URL without host") << QByteArray("inet:///srv/baza.fdb") << true << QByteArray("localhost")
                                           << none << any << QByteArray("/srv/baza.fdb");
    QTest::newRow("inet URL, alias only") << QByteArray("inet://baza") << true << QByteArray("localhost") << none
                                          << any << QByteArray("baza");
    QTest::newRow("inet4") << QByteArray("inet4://serwer:3051/baza") << true << QByteArray("serwer")
                           << QByteArray("3051") << AddressFamily::IPv4 << QByteArray("baza");
    QTest::newRow("inet6") << QByteArray("inet6://[::1]/baza") << true << QByteArray("::1") << none
                           << AddressFamily::IPv6 << QByteArray("baza");
    QTest::newRow("inet6 with port") << QByteArray("inet6://serwer:3051//a.fdb") << true << QByteArray("serwer")
                                     << QByteArray("3051") << AddressFamily::IPv6 << QByteArray("/a.fdb");
    // The prefix is read as the client writes it, in small letters; the
    // client here takes "INET" for a host.
    QTest::newRow("INET in capitals") << QByteArray("INET://serwer/baza") << true << QByteArray("INET") << none
                                      << any << QByteArray("//serwer/baza");
    // Only the client's Windows build knows the local protocols and drive
    // letters; here they name hosts, as the client then tries them.
    QTest::newRow("xnet") << QByteArray("xnet://baza") << true << QByteArray("xnet") << none << any
                          << QByteArray("//baza");
    // The single letter before the colon is taken as a host, and the backslashes stay in the path
    // unchanged.
    QTest::newRow("drive letter") << QByteArray("C:\\dane\\baza.fdb") << true << QByteArray("C") << none << any
                                  << QByteArray("\\dane\\baza.fdb");
    // Non-ASCII bytes in a local path come back unchanged as the path, with no host.
    QTest::newRow("local path") << QByteArray("/srv/ksi\xC4\x99gowo\xC5\x9B\xC4\x87.fdb") << false << none << none
                                << any << QByteArray("/srv/ksi\xC4\x99gowo\xC5\x9B\xC4\x87.fdb");
    QTest::newRow("relative path") << QByteArray("dane/baza.fdb") << false << none << none << any
                                   << QByteArray("dane/baza.fdb");
    // A colon with nothing after it gives no path, so the whole name stays a local path.
    QTest::newRow("nothing after the colon") << QByteArray("serwer:") << false << none << none << any
                                             << QByteArray("serwer:");
    QTest::newRow("colon first") << QByteArray(":/srv/baza.fdb") << false << none << none << any
                                 << QByteArray(":/srv/baza.fdb");
    QTest::newRow("IPv6 alone") << QByteArray("[::1]") << false << none << none << any << QByteArray("[::1]");
    // With nothing after the slash the URL form is not taken. The text before the first colon
    // becomes the host and the rest becomes the path.
    QTest::newRow("inet URL without path") << QByteArray("inet://serwer/") << true << QByteArray("inet") << none
                                           << any << QByteArray("//serwer/");
    QTest::newRow("empty") << QByteArray() << false << none << none << any << QByteArray();
}

// Each row goes through both parsers. ServerOf must yield a value exactly when ParseServerName
// reports onServer, and that value must carry the same host and service.
void TestNetwork::serverName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, onServer);
    const fb::ServerName server = fb::ParseServerName(name);
    QCOMPARE(server.onServer, onServer);
    QTEST(server.host, "host");
    QTEST(server.service, "service");
    QTEST(server.family, "family");
    QTEST(server.path, "path");
    // The port check before connecting looks at the same server.
    const std::optional<fb::ServerPort> port = fb::ServerOf(name);
    // For example, "dane/baza.fdb" is not on a server, so ServerOf must return nothing for it.
    QCOMPARE(port.has_value(), onServer);
    if (port) {
        QCOMPARE(port->host, server.host);
        QCOMPARE(port->service, server.service);
    }
}

void TestNetwork::probe()
{
    Listener open;
    QVERIFY(open.port > 0);
    // The same open port is probed once by numeric address and once through name lookup of
    // localhost. Both must report Accepts.
    QCOMPARE(fb::ProbeServer({"127.0.0.1", QByteArray::number(open.port)}, 5), fb::ServerAnswer::Accepts);
    QCOMPARE(fb::ProbeServer({"localhost", QByteArray::number(open.port)}, 5), fb::ServerAnswer::Accepts);
    // The inner scope closes the listener at once, leaving a port with nothing bound to it, which
    // the loopback stack refuses.
    int closedPort = 0;
    {
        Listener gone;
        closedPort = gone.port;
    }
    QCOMPARE(fb::ProbeServer({"127.0.0.1", QByteArray::number(closedPort)}, 5), fb::ServerAnswer::Refuses);
    // Names under .invalid are reserved and never resolve. A failed lookup must therefore report
    // Silent, not Refuses.
    QCOMPARE(fb::ProbeServer({"no-such-host.invalid", "3050"}, 5), fb::ServerAnswer::Silent);
}

// The list taken before the fresh connection marks which sockets count as old. WatchForDeadPeer
// must change only sockets missing from that list.
void TestNetwork::deadPeerTimingOnNewSocketsOnly()
{
    Listener server;
    const int old = connectTo(server.port);
    const QList<quint64> before = fb::OpenTcpSockets();
    QVERIFY(before.size() >= 2); // the listener and the old connection
    const int fresh = connectTo(server.port);
    fb::WatchForDeadPeer(before, 50);
    // The 50 passed in comes back as 50000, which is 50 × 1000 milliseconds in the user-timeout
    // option.
    QCOMPARE(userTimeout(fresh), 50000u);
    // The old connection was already in the list, so it keeps the default of 0.
    QCOMPARE(userTimeout(old), 0u);
    int keepAlive = 0;
    socklen_t length = sizeof keepAlive;
    ::getsockopt(fresh, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &length);
    QCOMPARE(keepAlive, 1);
    ::close(old);
    ::close(fresh);
}

// This creates a QCoreApplication without a GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
