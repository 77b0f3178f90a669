// How long the program takes to notice a database server that has gone from
// the network. Run it through bench/dead-peer.sh, which gives it a network
// namespace of its own where it may drop all loopback traffic (tc's
// blackhole queue); it never touches the machine's own network.
//
// The cases, on a private Firebird server:
//  1. a statement is sent while the server is gone: how long until it fails;
//  2. the next statement, still without the server: connecting again gives
//     up after the connect timeout;
//  3. the network comes back: the next statement connects again;
//  4. the desk is idle while the server goes: how long the next statement
//     then takes to fail (the keepalive probes have found out meanwhile, and
//     connecting again gives up after the connect timeout);
//  5. a statement sent while the server is gone, with a statement timeout
//     shorter than the keepalive's limit: the wait is ended at the timeout
//     by aborting the attachment, and the next statement, once the network
//     is back, connects again.
// A server process that is alive but stopped (SIGSTOP) is not measured: its
// system still acknowledges everything, so no socket setting notices it;
// there only the statement timeout (or the user's "Przerwij") ends the wait,
// which tests/ui/tst_serverwait.cpp shows.

#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

bool network(bool up)
{
    return std::system(up ? "tc qdisc del dev lo root 2>/dev/null" : "tc qdisc add dev lo root blackhole") == 0 || up;
}

// Runs a read; prints how long it took and what was reported.
void timedRead(const char *what)
{
    RecordingReporter reporter;
    QElapsedTimer clock;
    clock.start();
    QueryPtr q = NewQuery();
    const bool ok = RunQuery(*q, QString::fromLatin1(Sql::AllSnippetGroups));
    std::printf("%s: %s after %.1f s%s%s\n", what, ok ? "read" : "failed", double(clock.elapsed()) / 1000.0,
                reporter.texts.isEmpty() ? "" : ": ",
                reporter.texts.isEmpty() ? "" : qPrintable(reporter.texts.first().replace(u'\r', u' ')));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 70;
    PrivateServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no private server: %s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString database = server.connectionString(dir.filePath(QStringLiteral("x.fdb")));
    CreateTestDatabase(database);
    std::printf("dead peer noticed after about %d s, connect timeout %d s\n", CurrentStoreLimits().deadPeerSeconds,
                CurrentStoreLimits().connectTimeoutSeconds);

    if (!ConnectDatabase(database, TestParameterText()))
        return 1;
    timedRead("1. server reachable");
    if (!network(false)) {
        std::fprintf(stderr, "cannot drop loopback traffic: run through bench/dead-peer.sh\n");
        return 1;
    }
    timedRead("1. statement sent while the server is gone");
    timedRead("2. next statement, server still gone");
    network(true);
    timedRead("3. network back");

    CommitIfActive();
    network(false);
    std::printf("4. idle for %d s while the server is gone ...\n", idleSeconds);
    std::fflush(stdout);
    QThread::sleep(idleSeconds);
    timedRead("4. first statement after the idle time");
    network(true);
    timedRead("3. network back");

    StoreLimits shortWait = CurrentStoreLimits();
    shortWait.statementTimeoutSeconds = 10;
    SetStoreLimits(shortWait);
    network(false);
    timedRead("5. statement sent while the server is gone, statement timeout 10 s");
    network(true);
    timedRead("5. network back");

    CloseDatabase();
    server.stop();
    return 0;
}
