#include "app/mojeInstal.h"

#include "core/FileNotes.h"
#include "core/PrivateFiles.h"
#include "store/ConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <utility>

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
    // Nothing depends on these at start: every writer checks its folders
    // again and says why it cannot use them. Made private (0700), and a link
    // or a file where one belongs is left as it is.
    privatefiles::EnsureFolder(UserDataFolder(), ProgramDataFolder());
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString UserDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString MakerDataFolder()
{
    return QDir(UserDataFolder()).filePath(QLatin1String(ConnectionSettingsKeys::Organization));
}

QString ProgramDataFolder() { return QDir(MakerDataFolder()).filePath(programTitle()); }

std::unique_ptr<QSettings> OpenHostSettings() { return ::OpenHostSettings(); }

QString ProgramSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
           + QLatin1String(ConnectionSettingsKeys::Organization) + u'/' + programTitle() + QStringLiteral(".conf");
}

namespace {

QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

void noteUnsaved(const QString &reason)
{
    // Once for each reason, not at every look at a setting.
    static QString noted;
    if (std::exchange(noted, reason) != reason)
        privatefiles::Note(QStringLiteral("Ustawienia programu nie zostaną zapamiętane: ") + reason);
}

// The settings file must be a regular file of the user's in real folders of
// his before Qt reads it (a FIFO would hold the start for good) or writes
// it (its writer follows a link). Looking makes nothing: a start refused
// before the window is made leaves no trace.
QString checkSettingsFile(const QString &file)
{
    const QString folder = privatefiles::CheckFolder(configHome(), QFileInfo(file).path());
    if (!folder.isEmpty())
        return folder;
    const privatefiles::Entry entry = privatefiles::EntryAt(file);
    if (entry != privatefiles::Entry::Missing && entry != privatefiles::Entry::RegularFile)
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), privatefiles::ReasonOfEntry(entry));
    return {};
}

// The program's settings: before Qt writes the file (when the object ends),
// its folders are made private and a missing file is made empty and 0600,
// whose mode Qt's writer keeps.
class ProgramSettingsStore : public QSettings {
public:
    ProgramSettingsStore()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope,
                    QLatin1String(ConnectionSettingsKeys::Organization), programTitle())
    {
    }
    ~ProgramSettingsStore() override
    {
        if (allKeys().isEmpty())
            return; // nothing to keep, nothing made
        const QString file = ProgramSettingsFile();
        QString refused = privatefiles::EnsureFolder(configHome(), QFileInfo(file).path());
        if (refused.isEmpty() && privatefiles::EntryAt(file) == privatefiles::Entry::Missing)
            refused = privatefiles::CreateNewFile(file, QByteArray());
        if (!refused.isEmpty())
            noteUnsaved(refused);
    }
};

} // namespace

std::unique_ptr<QSettings> OpenProgramSettings()
{
    const QString refused = checkSettingsFile(ProgramSettingsFile());
    if (refused.isEmpty())
        return std::make_unique<ProgramSettingsStore>();
    // The choices of this run are kept for the run in a private folder of
    // its own, and the status bar says they will not be remembered.
    noteUnsaved(refused);
    static QTemporaryDir forThisRun;
    return std::make_unique<QSettings>(forThisRun.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
}

QString UserWordListFile() { return QDir(ProgramDataFolder()).filePath(QStringLiteral("slownik.txt")); }

QString RecoveryFolder() { return QDir(ProgramDataFolder()).filePath(QStringLiteral("odzysk")); }

} // namespace mojeInstal
