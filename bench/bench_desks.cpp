// Many desks on one server: bench_desks --desks 20 --seconds 60 --kill-at 30
// starts a private Firebird server with a library of 1,000 snippets and 40
// schemas of 50, and that many desks, each a process of its own running the
// store paths of the real commands (bench/DeskClient.h). At --kill-at
// seconds the server is killed with SIGKILL and started again; the desks
// carry on by the program's reconnect rules. At the end it prints the
// operations done, the errors by kind, p50 and p99 latency by kind, the lost
// updates and the missing committed rows (each desk's ledger against the
// database), and where the ledger and the database stay for a look
// afterwards (isql-fb -user SYSDBA <database>, on the embedded engine).
//
// A lost update is a save that succeeded without a question but is neither
// what the schema holds nor the list a later save was checked against, and
// a later save overwrote it. A missing committed row is a change a desk was
// told was committed that the database does not hold and nothing later
// replaced.
//
// --no-check makes the desks save without the lost-update check, as the
// older clients did: a control that the count finds what it should.

#include "bench/DeskClient.h"
#include "bench/DeskLedger.h"
#include "bench/SampleLibrary.h"
#include "schemas/SchemaQueries.h"
#include "store/Blob.h"
#include "store/SchemaRows.h"
#include "store/SnippetRows.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int SnippetCount = 1000;
constexpr int SchemaCount = 40;
constexpr int SchemaSize = 50;

QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

void fillLibrary()
{
    QStringList snippets, schemas;
    for (int s = 0; s < SchemaCount; ++s)
        schemas << NewGid() + QStringLiteral("DS");
    for (int n = 0; n < SnippetCount; ++n) {
        const QString key = NewGid() + QStringLiteral("DW");
        QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SnippetsTable));
        q->param(QStringLiteral("GID")).setValue(key);
        q->param(QStringLiteral("TYTUL")).setValue(QStringLiteral("Postanowienie %1").arg(n));
        q->param(QStringLiteral("GIDS")).setValue(schemas[n % SchemaCount]);
        q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
        BindCompressedText(SampleSnippetRtf(n, n % 3 == 0), q->param(QStringLiteral("WYCINEK")));
        q->execute();
        snippets << key;
    }
    for (int s = 0; s < SchemaCount; ++s) {
        QByteArray content;
        for (int i = 0; i < SchemaSize; ++i)
            content += snippets[(s * 37 + i * 13) % SnippetCount].toLatin1() + "\r\n";
        QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SchemasTable));
        q->param(QStringLiteral("GID")).setValue(schemas[s]);
        q->param(QStringLiteral("TYTUL")).setValue(QStringLiteral("Schemat %1").arg(s));
        q->param(QStringLiteral("GIDA")).setValue(QStringLiteral("devov"));
        q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
        BindCompressedText(content, q->param(QStringLiteral("SCHEMAT")));
        q->execute();
    }
    CommitIfActive();
}

struct Counts {
    int lost = 0;
    int missing = 0;
};

// A snippet's text and title: the last value a desk was told was committed
// must stand, or a value it tried after that (its commit may have gone
// through unheard).
int missingSnippetFacts(const QList<LedgerEntry> &entries)
{
    struct Fact {
        QString lastOk;
        QStringList later;
    };
    QHash<QString, Fact> texts, titles;
    for (const LedgerEntry &e : entries) {
        const bool text = e.kind == QLatin1String("text");
        if (!text && e.kind != QLatin1String("title"))
            continue;
        QHash<QString, Fact> &facts = text ? texts : titles;
        const QString value = e.fields.value(1); // the text's hash, or the title
        Fact &fact = facts[e.fields.value(0)];
        if (e.committed) {
            fact.lastOk = value;
            fact.later.clear();
        } else {
            fact.later << value;
        }
        // A new snippet's title is a fact of its own.
        if (text && e.committed && !e.fields.value(2).isEmpty() && titles.value(e.fields.value(0)).lastOk.isEmpty())
            titles[e.fields.value(0)].lastOk = e.fields.value(2);
    }
    QStringList keys = texts.keys() + titles.keys();
    keys.removeDuplicates();
    const QHash<QString, QString> storedTitles = SnippetTitlesOf(keys);
    int missing = 0;
    auto holds = [](const Fact &fact, const QString &value) {
        return fact.lastOk.isEmpty() || value == fact.lastOk || fact.later.contains(value);
    };
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (!holds(it.value(), LedgerHash(ReadSnippetText(it.key()))))
            ++missing;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        if (!holds(it.value(), storedTitles.value(it.key())))
            ++missing;
    CommitIfActive();
    return missing;
}

// Schema saves: every save told "saved" must be what the schema holds, or
// the list some later save was checked against (a save that knowingly
// replaced it).
Counts schemaSaveFacts(const QList<LedgerEntry> &entries)
{
    QMap<QString, QList<LedgerEntry>> bySchema;
    for (const LedgerEntry &e : entries)
        if (e.kind == QLatin1String("save"))
            bySchema[e.fields.value(0)] << e;
    Counts counts;
    for (auto it = bySchema.cbegin(); it != bySchema.cend(); ++it) {
        const QString stored = QString::fromLatin1(SchemaListFingerprint(ReadSchemaRow(it.key()).content).toHex());
        QSet<QString> present{stored};
        for (const LedgerEntry &e : it.value())
            if (e.committed)
                present << e.fields.value(1);
        for (const LedgerEntry &save : it.value()) {
            if (!save.committed)
                continue;
            const QString written = save.fields.value(2);
            bool replacedKnowingly = written == stored;
            bool overwrittenLater = false;
            for (const LedgerEntry &other : it.value()) {
                const bool tookEffect = other.committed || present.contains(other.fields.value(2));
                if (tookEffect && other.fields.value(1) == written)
                    replacedKnowingly = true;
                if (other.committed && other.at > save.at)
                    overwrittenLater = true;
            }
            if (!replacedKnowingly)
                ++(overwrittenLater ? counts.lost : counts.missing);
        }
    }
    CommitIfActive();
    return counts;
}

struct Latencies {
    std::vector<qint64> ms;
    int done = 0;
};

void printFigures(const QStringList &resultFiles)
{
    QMap<QString, Latencies> byKind;
    QMap<QString, int> errors;
    int questions = 0, reconnections = 0, desksReconnected = 0;
    for (const QString &path : resultFiles) {
        int reconnectedHere = 0;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QStringList parts = QString::fromUtf8(raw).split(u'\t');
            if (parts.size() < 3)
                continue;
            reconnectedHere += parts.value(3).toInt();
            Latencies &l = byKind[parts[0]];
            l.ms.push_back(parts[1].toLongLong());
            if (parts[2] == QLatin1String("ok"))
                ++l.done;
            else if (parts[2] == QLatin1String("question"))
                ++questions;
            else
                ++errors[parts[0] + QStringLiteral(", ") + parts[2]];
        }
        reconnections += reconnectedHere;
        desksReconnected += reconnectedHere > 0 ? 1 : 0;
    }
    int total = 0;
    for (auto it = byKind.begin(); it != byKind.end(); ++it) {
        std::vector<qint64> &v = it.value().ms;
        std::sort(v.begin(), v.end());
        const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(std::ceil(q * double(v.size()))) - 1)]; };
        std::printf("%-8s %5zu operations, %5d done; latency p50 %lld ms, p99 %lld ms, max %lld ms\n",
                    qPrintable(it.key()), v.size(), it.value().done, static_cast<long long>(at(0.5)),
                    static_cast<long long>(at(0.99)), static_cast<long long>(v.back()));
        total += int(v.size());
    }
    std::printf("operations: %d; saves answered \"changed by someone else\" (a question to the user): %d\n", total,
                questions);
    std::printf("connected again: %d times, on %d of %d desks\n", reconnections, desksReconnected,
                int(resultFiles.size()));
    if (errors.isEmpty())
        std::printf("errors: none\n");
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        std::printf("errors, %s: %d\n", qPrintable(it.key()), it.value());
}

int deskMain(const QStringList &args)
{
    QTemporaryDir home; // the desk's own settings and content cache
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    DeskClient desk(argument(args, QStringLiteral("--desk"), QStringLiteral("0")).toInt(),
                    argument(args, QStringLiteral("--database"), {}), argument(args, QStringLiteral("--ledger"), {}),
                    argument(args, QStringLiteral("--results"), {}), !args.contains(QStringLiteral("--no-check")));
    return desk.run(argument(args, QStringLiteral("--seconds"), QStringLiteral("60")).toInt());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--desk")))
        return deskMain(args);
    const int desks = argument(args, QStringLiteral("--desks"), QStringLiteral("20")).toInt();
    const int seconds = argument(args, QStringLiteral("--seconds"), QStringLiteral("60")).toInt();
    const int killAt = argument(args, QStringLiteral("--kill-at"), QStringLiteral("-1")).toInt();
    // A control: saves without the lost-update check must show lost updates.
    const bool noCheck = args.contains(QStringLiteral("--no-check"));

    const QString run = QDir::temp().filePath(
        QStringLiteral("folianto-desks-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    QDir().mkpath(run);
    PrivateServer server;
    if (!server.start()) {
        std::printf("no private server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString path = run + QStringLiteral("/biblioteka.fdb");
    const QString database = server.connectionString(path);
    CreateTestDatabase(database);
    if (!ConnectDatabase(database, TestParameterText()))
        return 1;
    fillLibrary();
    CloseDatabase();
    std::printf("library of %d snippets and %d schemas of %d on a private server; %d desks for %d s\n",
                SnippetCount, SchemaCount, SchemaSize, desks, seconds);
    std::fflush(stdout);

    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList ledgers, results;
    for (int d = 1; d <= desks; ++d) {
        const QString stem = run + QStringLiteral("/desk-%1").arg(d, 2, 10, QLatin1Char('0'));
        ledgers << stem + QStringLiteral(".ledger");
        results << stem + QStringLiteral(".results");
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(stem + QStringLiteral(".log"));
        p->setStandardErrorFile(stem + QStringLiteral(".log"));
        QStringList deskArgs{QStringLiteral("--desk"),    QString::number(d),     QStringLiteral("--database"),
                             database,                    QStringLiteral("--ledger"), ledgers.last(),
                             QStringLiteral("--results"), results.last(),     QStringLiteral("--seconds"),
                             QString::number(seconds)};
        if (noCheck)
            deskArgs << QStringLiteral("--no-check");
        p->start(QCoreApplication::applicationFilePath(), deskArgs);
        processes.push_back(std::move(p));
    }
    QElapsedTimer clock;
    clock.start();
    if (killAt >= 0) {
        while (clock.elapsed() < qint64(killAt) * 1000)
            QThread::msleep(50);
        server.kill();
        const qint64 killed = clock.elapsed();
        const bool back = server.start();
        std::printf("server killed (SIGKILL) at %.1f s; %s after %.1f s\n", double(killed) / 1000,
                    back ? "accepting connections again" : "did not start again",
                    double(clock.elapsed() - killed) / 1000);
        std::fflush(stdout);
    }
    for (auto &p : processes)
        p->waitForFinished(qint64(seconds) * 1000 + 120000);

    printFigures(results);
    QList<LedgerEntry> entries;
    QFile merged(run + QStringLiteral("/ledger.txt"));
    merged.open(QIODevice::WriteOnly);
    for (int d = 0; d < ledgers.size(); ++d) {
        QFile f(ledgers[d]);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            LedgerEntry e;
            if (!ParseLedgerLine(QString::fromUtf8(raw), e))
                continue;
            entries << e;
            merged.write(QByteArray::number(d + 1) + '\t' + raw + '\n');
        }
    }
    merged.close();
    std::sort(entries.begin(), entries.end(), [](const LedgerEntry &a, const LedgerEntry &b) { return a.at < b.at; });
    if (!ConnectDatabase(database, TestParameterText())) {
        std::printf("cannot read the database back: %s\n", qPrintable(LastConnectionFailure().reason));
        return 1;
    }
    const Counts saves = schemaSaveFacts(entries);
    const int missing = missingSnippetFacts(entries) + saves.missing;
    CloseDatabase();
    ShutdownDatabase();
    server.stop();
    std::printf("lost updates: %d\n", saves.lost);
    std::printf("missing committed rows: %d\n", missing);
    std::printf("ledger: %s\n", qPrintable(merged.fileName()));
    std::printf("database: %s\n", qPrintable(path));
    return 0;
}
