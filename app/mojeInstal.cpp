#include "app/mojeInstal.h"

#include "store/ConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace mojeInstal {

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString MakerDataFolder()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(home).filePath(QLatin1String(ConnectionSettingsKeys::Organization));
}

std::unique_ptr<QSettings> OpenHostSettings() { return ::OpenHostSettings(); }

} // namespace mojeInstal
