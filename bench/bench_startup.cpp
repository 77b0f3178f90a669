// Start-up on a large library: 10,000 snippets and 1,000 schemas, on an
// embedded database and over a private Firebird server. For each it prints
//  - the program started as the host starts it: from the process's start to
//    the host's "started" message, after which the window is shown at once
//    (needs a session bus: run under dbus-run-session when there is none);
//  - the same start-up in this process, in parts: connecting, listing the
//    schemas for the selectors, the whole start-up sequence, a shown window;
//  - choosing a schema of 200 snippets: the list read and the document
//    composed and laid out.
// The target is under a second for the start and for the choice.
//
// bench_startup --rtt-ms N measures the choice over a slow link instead: the
// private server in a network namespace of its own behind a link with N ms
// of round-trip time (bench/SlowLink.h; needs root), reached through a
// relay that counts the round trips (bench/CountingRelay.h). Where netem
// cannot be had (not root, or a kernel without it) it says why and lets the
// relay delay each way instead; --netem-only stops there. It prints the
// choice with an empty content cache, with the cache filled by that choice
// (a later start of the program), with the cache turned off, and with the
// reads one statement per key as the program made them before.

#include "app/LaunchCheck.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "bench/CountingRelay.h"
#include "bench/SampleLibrary.h"
#include "bench/SlowLink.h"
#include "editor/RichEdit.h"
#include "schemas/Composition.h"
#include "schemas/SchemaQueries.h"
#include "store/Blob.h"
#include "store/ContentCache.h"
#include "store/SnippetRows.h"
#include "store/StoreLimits.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int SnippetCount = 10000;
constexpr int SchemaCount = 1000;
constexpr int BigSchemaSize = 200;
const QString BigSchemaTitle = QStringLiteral("Umowa ramowa (200 wycinków)");

double seconds(qint64 ms) { return double(ms) / 1000.0; }

void insertSnippet(const QString &key, int n, const QString &schemaKey)
{
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SnippetsTable));
    q->param(QStringLiteral("GID")).setValue(key);
    q->param(QStringLiteral("TYTUL")).setValue(QStringLiteral("Postanowienie %1").arg(n));
    q->param(QStringLiteral("GIDS")).setValue(schemaKey);
    q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
    BindCompressedText(SampleSnippetRtf(n, n % 3 == 0), q->param(QStringLiteral("WYCINEK")));
    q->execute();
}

void insertSchema(const QString &key, const QString &title, const QStringList &snippetKeys)
{
    QByteArray content;
    for (const QString &k : snippetKeys)
        content += k.toLatin1() + "\r\n";
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SchemasTable));
    q->param(QStringLiteral("GID")).setValue(key);
    q->param(QStringLiteral("TYTUL")).setValue(title);
    q->param(QStringLiteral("GIDA")).setValue(QStringLiteral("devov"));
    q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
    BindCompressedText(content, q->param(QStringLiteral("SCHEMAT")));
    q->execute();
}

// Ten snippets made under each schema, each schema listing its own; the
// first schema lists the first 200 snippets of the library.
bool fillLibrary(const QString &database)
{
    if (!ConnectDatabase(database, TestParameterText()))
        return false;
    ExecStatement(QString::fromLatin1(Sql::InsertUser), {"devov", 0, "2024-01-01 08:00:00"}, QStringLiteral("SIS"));
    QStringList schemaKeys, snippetKeys;
    for (int s = 0; s < SchemaCount; ++s)
        schemaKeys << NewGid() + QStringLiteral("DS");
    QList<QStringList> listed(SchemaCount);
    for (int n = 0; n < SnippetCount; ++n) {
        const QString key = NewGid() + QStringLiteral("DW");
        insertSnippet(key, n, schemaKeys[n % SchemaCount]);
        snippetKeys << key;
        listed[n % SchemaCount] << key;
        if (n % 500 == 499)
            CommitIfActive();
    }
    for (int s = 0; s < SchemaCount; ++s) {
        if (s == 0)
            insertSchema(schemaKeys[s], BigSchemaTitle, snippetKeys.mid(0, BigSchemaSize));
        else
            insertSchema(schemaKeys[s], QStringLiteral("Schemat %1").arg(s, 4, 10, QLatin1Char('0')), listed[s]);
    }
    CommitIfActive();
    CloseDatabase();
    return true;
}

// The program as the host starts it; -1 when it never said it started.
qint64 processStart(const QString &program)
{
    messTes::HostChannel listener(QDBusConnection::sessionBus());
    if (!listener.listen())
        return -1;
    QEventLoop loop;
    bool started = false;
    QObject::connect(&listener, &messTes::HostChannel::hostMessage, &loop, [&](const QString &name) {
        if (name == QLatin1String(messTes::HostNotifyMessage)) {
            started = true;
            loop.quit();
        }
    });
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {LaunchCheck::LaunchToken(), QStringLiteral("devov")});
    loop.exec();
    const qint64 ms = started ? clock.elapsed() : -1;
    listener.send(QLatin1String(messTes::HostCloseMessage), 0, 0); // a normal close
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished(5000);
    return ms;
}

void waitUntilExposed(QWidget &window)
{
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

void measure(const char *where, const QString &database)
{
    std::printf("\n== %s: %s\n", where, qPrintable(database));
    OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), database);

    // The program's own process, three times (the first one loads the
    // libraries and fonts from disk).
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/folianto");
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::printf("process start: no session bus (run under dbus-run-session)\n");
    } else {
        for (int round = 1; round <= 3; ++round)
            std::printf("process start to the host's \"started\" message, run %d: %.3f s\n", round,
                        seconds(processStart(program)));
    }

    // In this process, in parts.
    QElapsedTimer clock;
    clock.start();
    if (!ConnectDatabase(database, DatabaseParameterText())) {
        std::printf("cannot connect: %s\n", qPrintable(LastConnectionFailure().reason));
        return;
    }
    const qint64 connected = clock.elapsed();
    const KeyedEntries schemas = AllSchemaEntries();
    const qint64 listed = clock.elapsed() - connected;
    // For comparison: the same list with every schema's key list fetched.
    clock.restart();
    OpenQuery(QStringLiteral("select * from kd_schematy"));
    const qint64 withBlobs = clock.elapsed();
    CommitIfActive();
    CloseDatabase();
    std::printf("connect: %.3f s; %lld schemas listed for the selectors: %.3f s "
                "(%.3f s when every key list comes along)\n",
                seconds(connected), static_cast<long long>(schemas.size()), seconds(listed), seconds(withBlobs));

    ScriptedResponder dialogs;
    ScopedDialogResponder useDialogs(&dialogs);
    messTes::HostChannel channel(QDBusConnection::sessionBus());
    clock.restart();
    TForm1 form({QStringLiteral("folianto"), LaunchCheck::LaunchToken(), QStringLiteral("devov")}, &channel);
    if (form.FormCreate() != TForm1::StartResult::Running) {
        std::printf("start-up did not complete: %s\n", qPrintable(dialogs.texts().join(QStringLiteral(" | "))));
        return;
    }
    const qint64 created = clock.elapsed();
    form.show();
    waitUntilExposed(form);
    std::printf("in process: window built and start-up sequence %.3f s, window shown %.3f s\n", seconds(created),
                seconds(clock.elapsed()));

    auto *selector = form.findChild<TNVXComboBox *>(QStringLiteral("CBSchem"));
    auto *list = form.findChild<QListWidget *>(QStringLiteral("LBSchem"));
    int index = -1;
    for (int i = 0; selector && i < selector->count(); ++i)
        if (selector->itemText(i) == BigSchemaTitle)
            index = i;
    if (index < 0 || !list) {
        std::printf("no schema titled %s\n", qPrintable(BigSchemaTitle));
        return;
    }
    for (int round = 1; round <= 3; ++round) {
        dialogs.answerYes(); // "replace the document?" once it holds one
        clock.restart();
        selector->setCurrentIndex(index);
        emit selector->selected(index);
        QCoreApplication::processEvents();
        std::printf("choosing the %d-snippet schema, run %d: %.3f s\n", int(list->count()), round,
                    seconds(clock.elapsed()));
    }
    form.close();
    CloseDatabase();
}

// Chooses the big schema in a window started as the host starts it, on the
// database of the host setting; returns the seconds it took (-1 when the
// window or the schema is missing) and counts the relay's round trips.
double chooseBigSchema(const CountingRelay &relay, qint64 &roundTrips)
{
    ScriptedResponder dialogs;
    ScopedDialogResponder useDialogs(&dialogs);
    messTes::HostChannel channel(QDBusConnection::sessionBus());
    TForm1 form({QStringLiteral("folianto"), LaunchCheck::LaunchToken(), QStringLiteral("devov")}, &channel);
    if (form.FormCreate() != TForm1::StartResult::Running) {
        std::printf("start-up did not complete: %s\n", qPrintable(dialogs.texts().join(QStringLiteral(" | "))));
        return -1;
    }
    form.show();
    waitUntilExposed(form);
    auto *selector = form.findChild<TNVXComboBox *>(QStringLiteral("CBSchem"));
    int index = -1;
    for (int i = 0; selector && i < selector->count(); ++i)
        if (selector->itemText(i) == BigSchemaTitle)
            index = i;
    if (index < 0)
        return -1;
    const qint64 before = relay.roundTrips();
    QElapsedTimer clock;
    clock.start();
    selector->setCurrentIndex(index);
    emit selector->selected(index);
    QCoreApplication::processEvents();
    const double took = seconds(clock.elapsed());
    roundTrips = relay.roundTrips() - before;
    form.close();
    CloseDatabase();
    return took;
}

// The same choice read as the program read it before: the list's titles and
// then each snippet's text, one statement per key.
double choosePerKey(const QString &database, const CountingRelay &relay, qint64 &roundTrips)
{
    if (!ConnectDatabase(database, DatabaseParameterText()))
        return -1;
    QString key;
    for (const KeyedEntry &e : AllSchemaEntries())
        if (e.title == BigSchemaTitle)
            key = e.key;
    CommitIfActive();
    const qint64 before = relay.roundTrips();
    QElapsedTimer clock;
    clock.start();
    const SchemaRow row = ReadSchemaRow(key);
    QStringList keys;
    for (const QString &line : SplitSchemaContent(row.content))
        if (SnippetTitleForMessage(line) != line) // one statement per key, as the titles were read
            keys << line;
    CommitIfActive();
    RichEdit scratch;
    PerKeySnippetSource perKey;
    ComposeSnippets(scratch, keys, perKey);
    CommitIfActive();
    const double took = seconds(clock.elapsed());
    roundTrips = relay.roundTrips() - before;
    CloseDatabase();
    return took;
}

int slowLinkMain(double roundTripMs, bool netemOnly)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::printf("bench_startup --rtt-ms: needs a session bus (run under dbus-run-session)\n");
        return 2;
    }
    // The link is made before the server so that the server goes first.
    SlowLink link;
    QString why = SlowLink::unavailable();
    const bool netem = why.isEmpty() && link.setUp();
    if (why.isEmpty() && !netem)
        why = link.error();
    PrivateServer server;
    if (netem) {
        server.setNetwork(link.farAddress(), {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"),
                                              link.namespaceName()});
    } else {
        std::printf("slow link: netem cannot be used here: %s\n", qPrintable(why));
        if (netemOnly)
            return 2;
        std::printf("slow link: the relay delays what it passes by %.1f ms each way instead (user space)\n",
                    roundTripMs / 2);
    }
    if (!server.start()) {
        std::printf("no private server: %s\n", qPrintable(server.error()));
        return 1;
    }
    CountingRelay relay(server.address().toStdString(), server.port());
    if (!relay.start())
        return 1;
    QTemporaryDir data, cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString path = data.filePath(QStringLiteral("biblioteka.fdb"));
    QElapsedTimer clock;
    clock.start();
    CreateTestDatabase(server.connectionString(path));
    if (!fillLibrary(server.connectionString(path))) {
        std::fprintf(stderr, "cannot fill the library\n");
        return 1;
    }
    std::printf("library of %d snippets and %d schemas made over the server in %.1f s\n", SnippetCount, SchemaCount,
                seconds(clock.elapsed()));
    if (netem && !link.setRoundTrip(roundTripMs)) {
        std::printf("slow link: %s\n", qPrintable(link.error()));
        return 1;
    }
    if (!netem)
        relay.setRoundTrip(roundTripMs);
    const QString database = QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(path);
    OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), database);
    std::printf("server behind a link of %.0f ms round-trip time, through a counting relay\n", roundTripMs);

    SetStoreLimits(ReadStoreLimits());
    qint64 trips = 0;
    double took = chooseBigSchema(relay, trips);
    std::printf("choosing the %d-snippet schema, cold cache: %.3f s (%lld round trips)\n", BigSchemaSize, took,
                static_cast<long long>(trips));
    CloseSharedContentCache(); // as a later start of the program finds it
    took = chooseBigSchema(relay, trips);
    std::printf("choosing the %d-snippet schema, warm cache: %.3f s (%lld round trips)\n", BigSchemaSize, took,
                static_cast<long long>(trips));

    StoreLimits off = CurrentStoreLimits();
    off.contentCacheBytes = 0;
    SetStoreLimits(off);
    CloseSharedContentCache();
    took = chooseBigSchema(relay, trips);
    std::printf("choosing the %d-snippet schema, cache off (contentCacheMB 0): %.3f s (%lld round trips)\n",
                BigSchemaSize, took, static_cast<long long>(trips));
    took = choosePerKey(database, relay, trips);
    std::printf("the same list and texts read one statement per key, as before: %.3f s (%lld round trips)\n", took,
                static_cast<long long>(trips));
    relay.stop();
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Settings of its own: the benchmark points "serverName" at its library.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double roundTripMs = -1;
    bool netemOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--rtt-ms" && i + 1 < argc)
            roundTripMs = QByteArray(argv[i + 1]).toDouble();
        if (QByteArray(argv[i]) == "--netem-only")
            netemOnly = true;
    }
    // The private server knows the fixtures' password, not the host's.
    OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::DatabasePassword),
                                 QString::fromLatin1(TestPassword));
    if (roundTripMs >= 0)
        return slowLinkMain(roundTripMs, netemOnly);
    QTemporaryDir data;

    QElapsedTimer clock;
    clock.start();
    const QString local = data.filePath(QStringLiteral("biblioteka.fdb"));
    CreateTestDatabase(local);
    if (!fillLibrary(local)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(local));
        return 1;
    }
    std::printf("library of %d snippets (about %lld bytes of RTF each) and %d schemas made in %.1f s\n",
                SnippetCount, static_cast<long long>(SampleSnippetRtf(1, true).size()), SchemaCount,
                seconds(clock.elapsed()));
    measure("embedded", local);

    PrivateServer server;
    if (!server.start()) {
        std::printf("\nno private server: %s\n", qPrintable(server.error()));
        return 0;
    }
    const QString remote = server.connectionString(data.filePath(QStringLiteral("biblioteka-serwer.fdb")));
    CreateTestDatabase(remote);
    clock.restart();
    if (!fillLibrary(remote)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(remote));
        return 1;
    }
    std::printf("\nthe same library made over the server in %.1f s\n", seconds(clock.elapsed()));
    measure("private server", remote);
    ShutdownDatabase();
    server.stop();
    return 0;
}
