#include "app/ShellRun.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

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

int DesktopOpen(const ShellRequest &request)
{
    if (!request.operation.isEmpty() && request.operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return NoAssociation;
    const QString path = QDir(request.folder.isEmpty() ? QDir::currentPath() : request.folder)
                             .absoluteFilePath(request.file);
    if (!QFileInfo::exists(path))
        return FileNotFound;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Handed : NoAssociation;
}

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
