#pragma once
// Installation facts fixed once at start: the program's folder, the maker's
// data folder and the program's own folder inside it, and the host's
// settings store (the per-user place where the host keeps "serverName" and
// the launch token).

#include <QString>

#include <memory>

class QSettings;

namespace mojeInstal {

// Makes sure the user's data home, MakerDataFolder() and ProgramDataFolder()
// exist, the last two private (0700) and real folders of the user's, stopping
// silently at the first that cannot be made or is no such folder. Runs once
// at the program's start.
void Start();

// Folder of the running program file.
QString ProgramFolder();

// The user's data home ($XDG_DATA_HOME, else ~/.local/share).
QString UserDataFolder();

// The maker's folder in the user's data home ("Norvex").
QString MakerDataFolder();

// The program's folder inside the maker's: the program file's name up to its
// first dot, capitalised ("Folianto"). The program's users may write here,
// unlike in ProgramFolder().
QString ProgramDataFolder();

// The host's settings, opened in its group "init". The caller owns it.
std::unique_ptr<QSettings> OpenHostSettings();

// The program's own settings (what the user arranged on screen), kept apart
// from the host's: $XDG_CONFIG_HOME/Norvex/Folianto.conf (made private when
// missing). The caller owns it. When a link, FIFO, device or another user's
// entry stands at that name, it is left alone: the status bar says so once,
// and the settings of this run are kept elsewhere until it ends.
std::unique_ptr<QSettings> OpenProgramSettings();
QString ProgramSettingsFile();

// The user's own spelling words: "slownik.txt" in ProgramDataFolder().
QString UserWordListFile();

// Where documents with unsaved edits are kept against a crash or a host's
// close: "odzysk" in ProgramDataFolder().
QString RecoveryFolder();

} // namespace mojeInstal
