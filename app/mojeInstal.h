#pragma once
// Installation facts fixed once at start: the program's folder, the maker's
// data folder and the host's settings store (the per-user place where the
// host keeps "serverName" and the launch token).

#include <QString>

#include <memory>

class QSettings;

namespace mojeInstal {

// Folder of the running program file.
QString ProgramFolder();

// The maker's folder in the user's data home ("Norvex").
QString MakerDataFolder();

// The host's settings, opened in its group "init". The caller owns it.
std::unique_ptr<QSettings> OpenHostSettings();

} // namespace mojeInstal
