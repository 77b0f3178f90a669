#include "app/Help.h"

#include "app/HelpViewer.h"
#include "app/ShellRun.h"
#include "app/mojeInstal.h"
#include "store/HostRows.h"
#include "ui/mojeDialog.h"

#include <QDir>
#include <QFileInfo>

namespace Help {

namespace {

// The host keeps its stored files under upper-case names.
void fetchHelpFile(const QString &path)
{
    // Made at start when it could be; a second try costs nothing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A NULL stored file gives an empty help file, as the host stored it.
    if (!FetchStoredFile(QLatin1String(HelpFileName), path))
        WarnAndAbort(QStringLiteral("Nie znaleziono pliku pomocy \"%1\"").arg(QLatin1String(HelpFileName)));
}

} // namespace

Folders InstalledFolders() { return {mojeInstal::ProgramFolder(), mojeInstal::ProgramDataFolder()}; }

QString HelpFile(const Folders &folders)
{
    const QString beside = QDir(folders.program).filePath(QLatin1String(HelpFileName));
    if (QFileInfo(beside).isFile())
        return beside;
    const QString kept = QDir(folders.data).filePath(QLatin1String(HelpFileName));
    if (!QFileInfo(kept).isFile())
        fetchHelpFile(kept);
    return kept;
}

void OpenHelp(const Folders &folders)
{
    const QString file = HelpFile(folders);
    OpenDocumentOr(file, [file] { HelpViewer::Show(file); });
}

void Pomoc1Click() { OpenHelp(InstalledFolders()); }

} // namespace Help
