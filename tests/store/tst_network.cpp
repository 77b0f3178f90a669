// Reaching a server: where a database name points, the quick look at the
// server's port before the client connects, and the dead-peer timing given
// to new sockets only. (How soon a server gone from the network is noticed
// is measured by bench/dead-peer.sh: it needs a network of its own.)

#include "store/DeadPeer.h"
#include "store/ServerProbe.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket on a free loopback port; closed with the object.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    Listener()
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
};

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

unsigned userTimeout(int fd)
{
    unsigned value = 0;
    socklen_t length = sizeof value;
    ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &value, &length);
    return value;
}

} // namespace

class TestNetwork : public QObject {
    Q_OBJECT
private slots:
    void serverOf_data();
    void serverOf();
    void probe();
    void deadPeerTimingOnNewSocketsOnly();
};

void TestNetwork::serverOf_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("service");
    QTest::newRow("local path") << QByteArray("/srv/ksi\xC4\x99gowo\xC5\x9B\xC4\x87.fdb") << false << QByteArray() << QByteArray();
    QTest::newRow("drive letter") << QByteArray("C:\\dane\\baza.fdb") << false << QByteArray() << QByteArray();
    QTest::newRow("host") << QByteArray("serwer:/srv/baza.fdb") << true << QByteArray("serwer") << QByteArray();
    QTest::newRow("host and port") << QByteArray("serwer/3051:/srv/baza.fdb") << true << QByteArray("serwer")
                                   << QByteArray("3051");
    QTest::newRow("service name") << QByteArray("10.0.0.5/gds_db:baza") << true << QByteArray("10.0.0.5")
                                  << QByteArray("gds_db");
    QTest::newRow("IPv6 and port") << QByteArray("[::1]/3051:/srv/baza.fdb") << true << QByteArray("::1")
                                   << QByteArray("3051");
    QTest::newRow("inet URL") << QByteArray("inet://serwer:3051//srv/baza.fdb") << true << QByteArray("serwer")
                              << QByteArray("3051");
    QTest::newRow("inet URL without port") << QByteArray("inet://serwer/baza") << true << QByteArray("serwer")
                                           << QByteArray();
    QTest::newRow("another protocol") << QByteArray("xnet://baza") << false << QByteArray() << QByteArray();
}

void TestNetwork::serverOf()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, remote);
    const std::optional<fb::ServerPort> server = fb::ServerOf(name);
    QCOMPARE(server.has_value(), remote);
    if (server) {
        QTEST(server->host, "host");
        QTEST(server->service, "service");
    }
}

void TestNetwork::probe()
{
    Listener open;
    QVERIFY(open.port > 0);
    QCOMPARE(fb::ProbeServer({"127.0.0.1", QByteArray::number(open.port)}, 5), fb::ServerAnswer::Accepts);
    QCOMPARE(fb::ProbeServer({"localhost", QByteArray::number(open.port)}, 5), fb::ServerAnswer::Accepts);
    int closedPort = 0;
    {
        Listener gone;
        closedPort = gone.port;
    }
    QCOMPARE(fb::ProbeServer({"127.0.0.1", QByteArray::number(closedPort)}, 5), fb::ServerAnswer::Refuses);
    QCOMPARE(fb::ProbeServer({"no-such-host.invalid", "3050"}, 5), fb::ServerAnswer::Silent);
}

void TestNetwork::deadPeerTimingOnNewSocketsOnly()
{
    Listener server;
    const int old = connectTo(server.port);
    const QList<quint64> before = fb::OpenTcpSockets();
    QVERIFY(before.size() >= 2); // the listener and the old connection
    const int fresh = connectTo(server.port);
    fb::WatchForDeadPeer(before, 50);
    QCOMPARE(userTimeout(fresh), 50000u);
    QCOMPARE(userTimeout(old), 0u);
    int keepAlive = 0;
    socklen_t length = sizeof keepAlive;
    ::getsockopt(fresh, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &length);
    QCOMPARE(keepAlive, 1);
    ::close(old);
    ::close(fresh);
}

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
