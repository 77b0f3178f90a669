#include "app/Help.h"

#include "app/HelpViewer.h"
#include "app/ShellRun.h"
#include "app/mojeInstal.h"
#include "core/PrivateFiles.h"
#include "store/Failure.h"
#include "store/HostRows.h"
#include "ui/mojeDialog.h"

#include <QDir>
#include <QFileInfo>

namespace Help {

namespace {

// The folder the help's folders are checked from: the user's data home
// when the folder is in it (as it is but in tests), else the folder above.
QString baseOf(const QString &folder)
{
    const QString home = QDir::cleanPath(mojeInstal::UserDataFolder());
    const QString clean = QDir::cleanPath(folder);
    return clean.startsWith(home + u'/') ? home : QFileInfo(clean).path();
}

// The host keeps its stored files under upper-case names.
void fetchHelpFile(const QString &path)
{
    // Made at start when it could be; checked again, since a link or a file
    // in a folder's place must not take the help elsewhere.
    const QString folder = QFileInfo(path).absolutePath();
    const QString refused = privatefiles::EnsureFolder(baseOf(folder), folder);
    if (!refused.isEmpty())
        throw StoreError(QStringLiteral("Nie mogę utworzyć pliku „%1”: %2").arg(path, refused));
    // A NULL stored file gives an empty help file, as the host stored it.
    // It is written beside and renamed into place, never through a link or
    // into a FIFO standing at its name (store/Blob.h).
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
