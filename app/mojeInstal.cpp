#include "app/mojeInstal.h"

#include "store/ConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace mojeInstal {

namespace {

// "folianto", "folianto.bin" -> "Folianto".
QString programTitle()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().section(u'.', 0, 0);
    return name.left(1).toUpper() + name.mid(1).toLower();
}

} // namespace

void Start()
{
    for (const QString &folder : {UserDataFolder(), MakerDataFolder(), ProgramDataFolder()}) {
        // Nothing depends on these at start; help writes into the last one
        // and says so when it cannot.
        if (!QDir().mkpath(folder))
            return;
    }
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString UserDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString MakerDataFolder()
{
    return QDir(UserDataFolder()).filePath(QLatin1String(ConnectionSettingsKeys::Organization));
}

QString ProgramDataFolder() { return QDir(MakerDataFolder()).filePath(programTitle()); }

std::unique_ptr<QSettings> OpenHostSettings() { return ::OpenHostSettings(); }

std::unique_ptr<QSettings> OpenProgramSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QLatin1String(ConnectionSettingsKeys::Organization), programTitle());
}

QString UserWordListFile() { return QDir(ProgramDataFolder()).filePath(QStringLiteral("slownik.txt")); }

QString RecoveryFolder() { return QDir(ProgramDataFolder()).filePath(QStringLiteral("odzysk")); }

} // namespace mojeInstal
