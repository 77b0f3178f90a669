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

#include "app/LaunchCheck.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "bench/SampleLibrary.h"
#include "schemas/SchemaQueries.h"
#include "store/Blob.h"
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

} // namespace

int main(int argc, char **argv)
{
    // Settings of its own: the benchmark points "serverName" at its library.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The private server knows the fixtures' password, not the host's.
    OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::DatabasePassword),
                                 QString::fromLatin1(TestPassword));
    QTemporaryDir data;

    QElapsedTimer clock;
    clock.start();
    const QString local = data.filePath(QStringLiteral("biblioteka.fdb"));
    CreateDatabaseFile(local, TestUser, TestPassword);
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
    CreateDatabaseFile(remote, TestUser, TestPassword);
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
