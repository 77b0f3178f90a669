#include "app/ShellRun.h"

#include "core/ChildProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The shell's own numbering of what went wrong.
enum ShellResult : int {
    FileNotFound = 2,
    NoAssociation = 31,
    Handed = 42, // any value over 32 is success
};

struct ErrorText {
    int code;
    const char *text;
};

const ErrorText ErrorTexts[] = {
    {0, "Brak pamięci lub zasobów systemowych."},
    {2, "Plik nie istnieje"},
    {3, "Ścieżka nie istnieje"},
    {5, "System operacyjny nie ma dostępu do tego pliku."},
    {8, "Brak pamięci."},
    {11, "Plik .EXE jest niewłaściwy (niewłaściwy dla Win32 lub błędny)."},
    {26, "Wystąpiło naruszenie współdzielenia pamięci."},
    {27, "Plik nie ma skojarzenia lub jest ono nieprawidłowe."},
    {28, "Transakcja DDE nie jest kompletna ponieważ jest przeterminowana."},
    {29, "Transakcja DDE jest błędna."},
    {30, "Transakcja DDE nie jest kompletna ponieważ trwa inna transakcja DDE."},
    {31, "Żadna aplikacja nie jest skojarzona z rozszerzeniem tego pliku."},
    {32, "Wyspecyfikowana biblioteka dynamiczna nie istnieje."},
};

ShellOpener &opener()
{
    static ShellOpener current;
    return current;
}

} // namespace

void SetShellOpener(ShellOpener newOpener) { opener() = std::move(newOpener); }

namespace {

// Runs the desktop's opener on the file. The opener is watched rather than
// started detached: it tells by its exit code whether it found an
// application, and a failure soon after the start calls gaveUp. Left running
// at the program's end (some desktops keep it until the viewer closes), it
// is ended on its own; the viewer it started stays. Neither inherits
// anything of ours but the standard streams: a viewer left open must not
// hold the database's files.
int runDesktopOpener(const QString &path, std::function<void()> gaveUp)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return NoAssociation;
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->setProgram(opener);
    process->setArguments({path});
    childprogram::Start(*process);
    if (!process->waitForStarted()) {
        delete process;
        return NoAssociation;
    }
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, started, gaveUp = std::move(gaveUp)](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         const bool failed = code != 0 || status != QProcess::NormalExit;
                         if (failed && gaveUp && started.elapsed() < DesktopGiveUpSeconds * 1000)
                             gaveUp();
                     });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    });
    return Handed;
}

int desktopOpen(const ShellRequest &request, std::function<void()> gaveUp)
{
    if (!request.operation.isEmpty() && request.operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return NoAssociation;
    const QString path = QDir(request.folder.isEmpty() ? QDir::currentPath() : request.folder)
                             .absoluteFilePath(request.file);
    if (!QFileInfo::exists(path))
        return FileNotFound;
    return runDesktopOpener(path, std::move(gaveUp));
}

} // namespace

int DesktopOpen(const ShellRequest &request) { return desktopOpen(request, {}); }

QString ShellErrorText(int result, const QString &file)
{
    if (result > 32)
        return QString();
    QString text = QStringLiteral("Zaniechano operacji");
    for (const ErrorText &entry : ErrorTexts) {
        if (entry.code == result)
            text = QString::fromUtf8(entry.text);
    }
    return text + u'\r' + u'(' + file + u')';
}

QString ShellRun(QWidget *, const QString &operation, const QString &file, int showCommand,
                 const QString &parameters, const QString &folder)
{
    const ShellRequest request{operation, file, showCommand, parameters, folder};
    const int result = opener() ? opener()(request) : DesktopOpen(request);
    return ShellErrorText(result, file);
}

bool ShellRunOk(QWidget *window, const QString &operation, const QString &file, int showCommand,
                const QString &parameters, const QString &folder)
{
    return ShellRun(window, operation, file, showCommand, parameters, folder).isEmpty();
}

bool OpenDocument(const QString &file)
{
    return ShellRunOk(nullptr, QString(), file, SwShow, QString(), QString());
}

void OpenDocumentOr(const QString &file, std::function<void()> fallback)
{
    const ShellRequest request{QString(), file, SwShow, QString(), QString()};
    const int result = opener() ? opener()(request) : desktopOpen(request, fallback);
    if (!ShellErrorText(result, file).isEmpty() && fallback)
        fallback();
}
