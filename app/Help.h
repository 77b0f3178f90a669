#pragma once
// Info > "Pomoc" (and F1): the help document, a PDF opened in the desktop's
// viewer, or in the program's own viewer when the desktop cannot open it.
// A copy beside the program is used as it is. Otherwise the copy in the
// user's data folder is used, and when there is none it is fetched there from
// the host's stored files: the program's own folder is not the users' to
// write on this system.

#include <QString>

namespace Help {

inline constexpr char HelpFileName[] = "Folianto.pdf";

// Where the help file is looked for: beside the program, then in the
// program's folder of the user's data.
struct Folders {
    QString program;
    QString data;
};
Folders InstalledFolders();

// The help file to open: an existing one, or one fetched from the database.
// A missing record warns and ends the command (SilentAbort); a database
// failure is shown and ends it too; a file that cannot be written, or a
// stored file that cannot be unpacked, throws StoreError and leaves no file.
QString HelpFile(const Folders &folders);

// Finds or fetches the help file and hands it to the desktop; when the
// desktop cannot open it (no viewer, no opener, or the opener gave up), the
// program's own viewer shows it.
void OpenHelp(const Folders &folders);

void Pomoc1Click();

} // namespace Help
