// tessaro-host: stands in for the host office suite during development.
//
//   tessaro-host init DB [--tables narrowest|char|wide]
//                                   create a demo database file (with the
//                                   help file the program opens); its text
//                                   columns as narrow as the values allow
//                                   (default), the same as fixed-length CHAR
//                                   columns, or wider
//   tessaro-host help-pdf FILE      write the user guide as a PDF file
//   tessaro-host launch USER [DB]   point the host setting at DB, start the
//                                   program as USER and print host messages
//                                   and the command that reaches this bus
//   tessaro-host minimize|restore   send a host command to running programs
//   tessaro-host close|end          close normally | end at once
//   tessaro-host listen             print host messages until interrupted

#include "app/LaunchCheck.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "store/ConnectionSettings.h"
#include "store/Failure.h"
#include "store/ServerName.h"
#include "store/mojeDB.h"
#include "tools/tessaro-host/DemoDatabase.h"
#include "tools/tessaro-host/HelpPdf.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

using namespace messTes;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

int usage()
{
    QTextStream(stderr) << "usage: tessaro-host init DB [--tables narrowest|char|wide] | help-pdf FILE"
                           " | launch USER [DB] | minimize | restore | close | end | listen\n";
    return 2;
}

QString describe(const QString &name, quint32 wparam, quint32 lparam)
{
    QString meaning;
    const quint8 low = lowByte(lparam);
    if (name == QLatin1String(HostNotifyMessage))
        // Program 7's started (7|1) and closing (7|0) notices carry the same
        // values; only their order tells them apart.
        meaning = QStringLiteral("program %1 started or closing").arg(wparam);
    else if (name == QLatin1String(HostMinimizeMessage))
        meaning = low == 1 ? QStringLiteral("minimise and hold") : QStringLiteral("restore");
    else if (name == QLatin1String(HostCloseMessage))
        meaning = low == 0 ? QStringLiteral("close") : QStringLiteral("end at once");
    return QStringLiteral("%1 wparam=%2 lparam=%3 (%4)")
        .arg(messageLabel(name)).arg(wparam).arg(lparam).arg(meaning);
}

void printMessages(HostChannel &channel)
{
    QObject::connect(&channel, &HostChannel::hostMessage,
                     [](const QString &name, quint32 wparam, quint32 lparam) {
                         out() << describe(name, wparam, lparam) << Qt::endl;
                     });
}

int init(const QString &fileName, TableShape shape)
{
    if (QFileInfo::exists(fileName)) {
        QTextStream(stderr) << "tessaro-host: " << fileName << " exists already\n";
        return 1;
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    try {
        demo::CreateDemoDatabase(QFileInfo(fileName).absoluteFilePath(), shape);
    } catch (const StoreError &e) {
        QTextStream(stderr) << "tessaro-host: " << e.text() << '\n';
        ShutdownDatabase();
        return 1;
    }
    ShutdownDatabase();
    out() << "created " << fileName << Qt::endl;
    return 0;
}

int writeHelpPdf(const QString &fileName)
{
    QFile file(fileName);
    try {
        const QByteArray pdf = demo::HelpPdf();
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.flush()) {
            QTextStream(stderr) << "tessaro-host: cannot write " << fileName << ": " << file.errorString() << '\n';
            return 1;
        }
    } catch (const StoreError &e) {
        QTextStream(stderr) << "tessaro-host: " << e.text() << '\n';
        return 1;
    }
    out() << "wrote " << fileName << Qt::endl;
    return 0;
}

// A text the shell takes as one word, whatever it holds.
QString shellQuoted(const QString &text)
{
    return u'\'' + QString(text).replace(QLatin1String("'"), QLatin1String("'\\''")) + u'\'';
}

// How another terminal reaches the bus this run listens on: the address is
// spelled out, since a bus started for the run alone is known to nobody else.
void printBusCommand()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QString command = shellQuoted(QCoreApplication::applicationFilePath()) + QStringLiteral(" close");
    if (!address.isEmpty())
        command = QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + shellQuoted(address) + u' ' + command;
    out() << "host commands from another terminal (close may be minimize, restore, end or listen):\n  "
          << command << Qt::endl;
}

QString findProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {here.filePath(QStringLiteral("folianto")),
                                     here.filePath(QStringLiteral("../../app/folianto"))}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("folianto"));
}

int launch(QApplication &app, const QString &user, const QString &database)
{
    if (!database.isEmpty()) {
        // A server's name ("host:/path", "inet://host/path" ...) goes in as
        // written; a local file by its full path.
        const bool onServer = fb::ParseServerName(database.toUtf8()).onServer && !QFileInfo::exists(database);
        mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName),
                                                 onServer ? database : QFileInfo(database).absoluteFilePath());
    }
    const QString program = findProgram();
    if (program.isEmpty()) {
        QTextStream(stderr) << "tessaro-host: folianto not found beside this program or on PATH\n";
        return 1;
    }
    HostChannel channel(QDBusConnection::sessionBus());
    if (!channel.listen())
        QTextStream(stderr) << "tessaro-host: no session bus; host messages will not be shown\n";
    else
        printBusCommand();
    printMessages(channel);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    int exitCode = 0;
    QObject::connect(&process, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        exitCode = status == QProcess::NormalExit ? code : 1;
        out() << "folianto ended with code " << exitCode << Qt::endl;
        app.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            QTextStream(stderr) << "tessaro-host: cannot start " << program << '\n';
            exitCode = 1;
            app.quit();
        }
    });
    out() << "starting " << program << " as " << user << Qt::endl;
    process.start(program, {LaunchCheck::LaunchToken(), user});
    app.exec();
    return exitCode;
}

int send(const QString &name, quint32 lparam)
{
    HostChannel channel(QDBusConnection::sessionBus());
    // The signal must leave before the process does.
    if (!channel.send(name, 0, lparam) || !channel.flush()) {
        QTextStream(stderr) << "tessaro-host: no session bus\n";
        return 1;
    }
    out() << "sent " << describe(name, 0, lparam) << Qt::endl;
    return 0;
}

int listen(QApplication &app)
{
    HostChannel channel(QDBusConnection::sessionBus());
    if (!channel.listen()) {
        QTextStream(stderr) << "tessaro-host: no session bus\n";
        return 1;
    }
    printMessages(channel);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // A GUI application only for the RTF of the demo snippets (fonts); the
    // offscreen platform is enough when there is no display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    if (command == QLatin1String("init") && args.size() == 2)
        return init(args[1], TableShape::Narrowest);
    if (command == QLatin1String("init") && args.size() == 4 && args[2] == QLatin1String("--tables")) {
        const QString shape = args[3];
        if (shape == QLatin1String("narrowest"))
            return init(args[1], TableShape::Narrowest);
        if (shape == QLatin1String("char"))
            return init(args[1], TableShape::NarrowestChar);
        if (shape == QLatin1String("wide"))
            return init(args[1], TableShape::Wide);
    }
    if (command == QLatin1String("help-pdf") && args.size() == 2)
        return writeHelpPdf(args[1]);
    if (command == QLatin1String("launch") && (args.size() == 2 || args.size() == 3))
        return launch(app, args[1], args.value(2));
    if (command == QLatin1String("minimize") && args.size() == 1)
        return send(QLatin1String(HostMinimizeMessage), 1);
    if (command == QLatin1String("restore") && args.size() == 1)
        return send(QLatin1String(HostMinimizeMessage), 0);
    if (command == QLatin1String("close") && args.size() == 1)
        return send(QLatin1String(HostCloseMessage), 0);
    if (command == QLatin1String("end") && args.size() == 1)
        return send(QLatin1String(HostCloseMessage), 1);
    if (command == QLatin1String("listen") && args.size() == 1)
        return listen(app);
    return usage();
}
