// What it costs that the shared connection's calls to a server run on the
// statement thread (store/StatementThread.h) while the window waits: the
// same short read by key, many times over a private Firebird server, once
// through the shared connection (a hop to the statement thread and back per
// statement) and once through a private connection (the calls run on the
// calling thread, as every call did before the statement thread).
//
//   build/bench/bench_serverwait [READS]   (default 2000)

#include "store/FbQuery.h"
#include "store/FbSession.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Groups = 100;
constexpr int Rounds = 7;

QString groupKey(int i) { return QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')); }

// Microseconds per read in one round.
double microsecondsPerRead(fb::Session &session, int reads)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < reads; ++i) {
        Query q(session);
        q.setSql(QStringLiteral("select grupa from KD_GRUPYWYC where gid=:gid"));
        q.param(0).setText(groupKey(i % Groups));
        q.open();
        if (q.recordCount() != 1) {
            std::fprintf(stderr, "read %d found %d rows\n", i, q.recordCount());
            std::exit(1);
        }
    }
    session.commit();
    return double(clock.nsecsElapsed()) / 1000.0 / reads;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    PrivateServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no private server: %s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString database = server.connectionString(dir.filePath(QStringLiteral("x.fdb")));
    CreateTestDatabase(database);
    if (!ConnectDatabase(database, TestParameterText()))
        return 1;
    for (int i = 0; i < Groups; ++i)
        if (!ExecStatement(QString::fromLatin1(Sql::InsertSnippetGroup), {groupKey(i), QStringLiteral("Grupa %1").arg(i)}))
            return 1;

    // Rounds taken in turns, so that a busy moment of the machine falls on
    // both; the best round of each counts.
    const std::unique_ptr<fb::Session> own = fb::Session::privateCopy();
    double onCallingThread = 1e18;
    double onStatementThread = 1e18;
    for (int round = 0; round < Rounds; ++round) {
        onCallingThread = std::min(onCallingThread, microsecondsPerRead(*own, reads));
        onStatementThread = std::min(onStatementThread, microsecondsPerRead(fb::Session::instance(), reads));
    }
    std::printf("%d reads by key over a server (best of %d rounds each):\n", reads, Rounds);
    std::printf("  private connection, calls on the calling thread: %.1f us/read\n", onCallingThread);
    std::printf("  shared connection, calls on the statement thread: %.1f us/read (%+.1f us)\n", onStatementThread,
                onStatementThread - onCallingThread);
    CloseDatabase();
    server.stop();
    return 0;
}
