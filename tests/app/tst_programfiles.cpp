// The program's own settings file and data folders: made private, and a
// link, FIFO, device or another user's entry in their place is left alone
// (never waited on, read or written through) with a note for the status bar.

#include "app/mojeInstal.h"
#include "core/FileNotes.h"
#include "tests/common/PrivateMount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link's own mode is read and not its target's; masking with 07777 keeps the
// permission, setuid, setgid and sticky bits, so the result compares directly with 0600 or 0700.
// If lstat fails, the zero-initialised stat gives 0, which fails those comparisons.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY returns only from this helper; the calling test goes on, but QtTest still
    // records the failure.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Points an XDG variable at a folder for the guard's lifetime.
class XdgFolder {
public:
    // The previous value is kept so the destructor can put it back; an unset variable comes back
    // as set but empty, because qgetenv gives an empty array for it.
    XdgFolder(const char *name, const QString &path) : m_name(name), m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(path));
    }
    ~XdgFolder() { qputenv(m_name, m_old); }

private:
    // Stored as a bare pointer, so the name must outlive the guard; every caller passes a string
    // literal.
    const char *m_name;
    QByteArray m_old;
};

} // namespace

class TestProgramFiles : public QObject {
    Q_OBJECT
private slots:
    void settingsFileIsPrivate();
    void settingsFileInAHostilePlace_data();
    void settingsFileInAHostilePlace();
    void dataFoldersArePrivate();
};

void TestProgramFiles::settingsFileIsPrivate()
{
    QTemporaryDir config;
    XdgFolder xdg("XDG_CONFIG_HOME", config.path());
    const QString file = mojeInstal::ProgramSettingsFile();
    // Only the folder name is fixed here: the file's base name is taken from the returned path
    // itself, so the check is that it lies in "Norvex" under the temporary config home with a
    // .conf suffix.
    QCOMPARE(file, config.filePath(QStringLiteral("Norvex/%1.conf").arg(QFileInfo(file).baseName())));
    mojeInstal::OpenProgramSettings()->setValue(QStringLiteral("Panel/szerokosc"), 321);
    QCOMPARE(mojeInstal::OpenProgramSettings()->value(QStringLiteral("Panel/szerokosc")).toInt(), 321);
    // Reading the raw file shows the value was written out, not only held by a settings object.
    QVERIFY(contentOf(file).contains("321"));
    QCOMPARE(modeOf(file), mode_t(0600));
    QCOMPARE(modeOf(config.filePath(QStringLiteral("Norvex"))), mode_t(0700));
}

void TestProgramFiles::settingsFileInAHostilePlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to the user's document") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("another user's file") << "foreign";
    QTest::newRow("its folder: a link") << "folder link";
    QTest::newRow("its folder: a file") << "folder file";
    QTest::newRow("read-only file system") << "read-only";
}

// The choices still work for the run; nothing is written through or over
// what stands there, and the status bar says they will not be remembered.
void TestProgramFiles::settingsFileInAHostilePlace()
{
    QFETCH(QString, kind);
    // Changing a file's owner and creating a device node both need root, so these two rows are
    // skipped for other users.
    if ((kind == "foreign" || kind == "device") && ::geteuid() != 0)
        QSKIP("another user's file or a device node needs root");
    QTemporaryDir config;
    XdgFolder xdg("XDG_CONFIG_HOME", config.path());
    const QString file = mojeInstal::ProgramSettingsFile();
    const QString folder = QFileInfo(file).path();
    const QByteArray file8 = QFile::encodeName(file);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("document.txt"));
    put(victim, "the user's own document");
    // The folder exists first, so most kinds are planted at the file's own path; the two "folder"
    // kinds remove it again and put their entry where the folder stood.
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<privatemount::Tmpfs> mount;
    if (kind == "link")
        QVERIFY(QFile::link(victim, file));
    else if (kind == "dangling")
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nowhere")), file));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(file8.constData(), 0600), 0);
    else if (kind == "device")
        QCOMPARE(::mknod(file8.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(file));
    else if (kind == "foreign") {
        put(file, "[x]\nobce=1\n");
        QCOMPARE(::chown(file8.constData(), 65534, 65534), 0);
    } else if (kind == "folder link") {
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), folder));
    } else if (kind == "folder file") {
        QVERIFY(QDir(folder).removeRecursively());
        put(folder, "x");
    } else {
        // A 64 KiB tmpfs over the settings folder, kept alive by mount until the test ends; the
        // row is skipped when it cannot be mounted.
        mount = std::make_unique<privatemount::Tmpfs>(folder, 64 * 1024);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->error()));
        QVERIFY(mount->makeReadOnly());
    }

    QSignalSpy notes(&privatefiles::Notes(), &privatefiles::NoteBoard::noted);
    QElapsedTimer clock;
    clock.start();
    mojeInstal::OpenProgramSettings()->setValue(QStringLiteral("Panel/szerokosc"), 321);
    QCOMPARE(mojeInstal::OpenProgramSettings()->value(QStringLiteral("Panel/szerokosc")).toInt(), 321);
    // The 2000 ms bound catches any open that waits, such as opening a FIFO for reading with no
    // writer.
    QVERIFY2(clock.elapsed() < 2000, "nothing may block");
    // Exactly one note: several attempts to use the file must not each add their own.
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().first().toString().startsWith(QStringLiteral("Ustawienia programu nie zostaną zapamiętane: ")),
             qPrintable(notes.first().first().toString()));

    QCOMPARE(contentOf(victim), QByteArray("the user's own document"));
    // Only the victim may remain in the other folder, so nothing was created through the dangling
    // link or through a link standing for the folder.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"document.txt"});
    if (kind == "foreign")
        QCOMPARE(contentOf(file), QByteArray("[x]\nobce=1\n"));
    if (kind == "link" || kind == "dangling")
        QVERIFY(QFileInfo(file).isSymLink());
    if (kind == "fifo")
        QVERIFY(QFileInfo::exists(file) && !QFileInfo(file).isFile());
}

// The data folders are made private at start; a link in the place of one is
// left as it is, and nothing is made where it leads.
void TestProgramFiles::dataFoldersArePrivate()
{
    QTemporaryDir data;
    XdgFolder xdg("XDG_DATA_HOME", data.path());
    mojeInstal::Start();
    QCOMPARE(modeOf(mojeInstal::MakerDataFolder()), mode_t(0700));
    QCOMPARE(modeOf(mojeInstal::ProgramDataFolder()), mode_t(0700));

    // Second half: the folder is replaced by a link to an empty temporary folder, and a second
    // Start must neither replace the link nor create anything in its target.
    QVERIFY(QDir(mojeInstal::MakerDataFolder()).removeRecursively());
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), mojeInstal::MakerDataFolder()));
    mojeInstal::Start();
    QVERIFY(QFileInfo(mojeInstal::MakerDataFolder()).isSymLink());
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
