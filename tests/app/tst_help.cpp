// Info > "Pomoc": which help file is opened, fetching it from the host's
// stored files into the user's data folder (complete or not at all), and the
// texts of the shell's failures. The desktop's opener is replaced by one that
// records what it is asked to open.

#include "app/Help.h"
#include "app/LaunchCheck.h"
#include "app/MainMenu.h"
#include "app/ShellRun.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString HelpName = QStringLiteral("Folianto.pdf");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Bytes that do not compress to nothing, with a PDF's opening.
QByteArray helpBytes()
{
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; i < 50000; ++i)
        bytes.append(char(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

// Stores a help record; letters "Sf" compress a file, "SB" store raw bytes.
void storeHelp(const QVariant &content, const QString &letters)
{
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertStoredFile), {QStringLiteral("FOLIANTO.PDF"), content}, letters));
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void shellErrorText_data();
    void shellErrorText();
    void desktopOpenerFailures();
    void openDocumentAsksForTheDefaultAction();

    void init();
    void cleanup();
    void existingHelpIsOpenedWithoutTheDatabase_data();
    void existingHelpIsOpenedWithoutTheDatabase();
    void fetchedHelpIsWrittenAndOpened();
    void nullStoredFileGivesAnEmptyHelpFile();
    void missingRecordWarns();
    void damagedStoredFileLeavesNoFile();
    void unwritableDataFolderLeavesNoFile();
    void menuFetchesIntoTheUsersDataFolder();

private:
    QStringList dataFolderEntries() const
    {
        return QDir(m_folders.data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedResponder> m_dialogs;
    std::unique_ptr<ScopedDialogResponder> m_useDialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
    Help::Folders m_folders;
    QList<ShellRequest> m_opened;
    int m_openResult = 42;
};

void TestHelp::shellErrorText_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("2: no file") << 2 << "x.pdf" << "Plik nie istnieje\r(x.pdf)";
    QTest::newRow("4: not in the table") << 4 << "x.pdf" << "Zaniechano operacji\r(x.pdf)";
    QTest::newRow("31: no application")
        << 31 << "/tmp/a b.pdf" << "Żadna aplikacja nie jest skojarzona z rozszerzeniem tego pliku.\r(/tmp/a b.pdf)";
    QTest::newRow("0: out of resources") << 0 << "x.pdf" << "Brak pamięci lub zasobów systemowych.\r(x.pdf)";
    QTest::newRow("32: the last failure") << 32 << "x.pdf"
                                          << "Wyspecyfikowana biblioteka dynamiczna nie istnieje.\r(x.pdf)";
    QTest::newRow("negative") << -1 << "x.pdf" << "Zaniechano operacji\r(x.pdf)";
    QTest::newRow("33: success") << 33 << "x.pdf" << "";
    QTest::newRow("42: success") << 42 << "x.pdf" << "";
}

void TestHelp::shellErrorText()
{
    QFETCH(int, result);
    QFETCH(QString, file);
    QFETCH(QString, text);
    QCOMPARE(ShellErrorText(result, file), text);
}

// What the desktop's opener can tell before it hands anything over.
void TestHelp::desktopOpenerFailures()
{
    SetShellOpener({}); // the desktop's own, not init()'s recording one
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("brak.pdf"));
    QCOMPARE(DesktopOpen({QString(), missing, SwShow, QString(), QString()}), 2);
    QCOMPARE(ShellRun(nullptr, QString(), missing, SwShow, QString(), QString()),
             QStringLiteral("Plik nie istnieje\r(") + missing + u')');
    QVERIFY(!OpenDocument(missing));
    // A relative name is looked for in the folder given.
    QCOMPARE(DesktopOpen({QString(), QStringLiteral("brak.pdf"), SwShow, QString(), dir.path()}), 2);
    // The desktop knows one action per type: open.
    writeFile(dir.filePath(HelpName), "%PDF");
    QCOMPARE(DesktopOpen({QStringLiteral("print"), dir.filePath(HelpName), SwShow, QString(), QString()}), 31);
}

void TestHelp::openDocumentAsksForTheDefaultAction()
{
    QList<ShellRequest> requests;
    int result = 42;
    SetShellOpener([&](const ShellRequest &request) {
        requests << request;
        return result;
    });
    QVERIFY(OpenDocument(QStringLiteral("/tmp/x.pdf")));
    result = 2;
    QVERIFY(!OpenDocument(QStringLiteral("/tmp/x.pdf")));
    SetShellOpener({});
    QCOMPARE(requests.size(), 2);
    const ShellRequest &first = requests.first();
    QCOMPARE(first.file, QStringLiteral("/tmp/x.pdf"));
    QVERIFY(first.operation.isEmpty() && first.parameters.isEmpty() && first.folder.isEmpty());
    QCOMPARE(first.showCommand, SwShow);
}

void TestHelp::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_dialogs = std::make_unique<ScriptedResponder>();
    m_useDialogs = std::make_unique<ScopedDialogResponder>(m_dialogs.get());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("program")));
    // The data folder is not there yet: fetching makes it.
    m_folders = {m_dir->filePath(QStringLiteral("program")), m_dir->filePath(QStringLiteral("data/Norvex/Folianto"))};
    m_opened.clear();
    m_openResult = 42;
    SetShellOpener([this](const ShellRequest &request) {
        m_opened << request;
        return m_openResult;
    });
}

void TestHelp::cleanup()
{
    SetShellOpener({});
    m_dir.reset();
    m_useDialogs.reset();
    m_dialogs.reset();
    m_db.reset();
}

void TestHelp::existingHelpIsOpenedWithoutTheDatabase_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("opensBeside");
    QTest::newRow("beside the program") << true << false << true;
    QTest::newRow("in the data folder") << false << true << false;
    QTest::newRow("both: the one beside the program wins") << true << true << true;
}

// A help file already there is opened as it is, even an empty one, and the
// database is not asked: here it is gone, so asking it would fail loudly.
void TestHelp::existingHelpIsOpenedWithoutTheDatabase()
{
    QFETCH(bool, beside);
    QFETCH(bool, kept);
    QFETCH(bool, opensBeside);
    const QString besidePath = QDir(m_folders.program).filePath(HelpName);
    const QString keptPath = QDir(m_folders.data).filePath(HelpName);
    if (beside)
        writeFile(besidePath, QByteArray());
    if (kept) {
        QVERIFY(QDir().mkpath(m_folders.data));
        writeFile(keptPath, "stara pomoc");
    }
    CloseDatabase();
    QVERIFY(QFile::rename(m_db->path(), m_db->path() + QStringLiteral(".gone")));
    RecordingReporter errors;

    Help::OpenHelp(m_folders);
    QCOMPARE(errors.texts, QStringList());
    QCOMPARE(m_dialogs->shown().size(), 0);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().file, opensBeside ? besidePath : keptPath);
    if (kept)
        QCOMPARE(readFile(keptPath), QByteArray("stara pomoc"));
}

void TestHelp::fetchedHelpIsWrittenAndOpened()
{
    const QByteArray bytes = helpBytes();
    writeFile(m_dir->filePath(QStringLiteral("source.pdf")), bytes);
    storeHelp(m_dir->filePath(QStringLiteral("source.pdf")), QStringLiteral("Sf"));

    Help::OpenHelp(m_folders);
    const QString path = QDir(m_folders.data).filePath(HelpName);
    QCOMPARE(m_dialogs->shown().size(), 0);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().file, path);
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(dataFolderEntries(), QStringList{HelpName}); // no temporary file left
    QVERIFY(QDir(m_folders.program).isEmpty());
    QVERIFY(!IsTransactionActive());

    // Kept and used from now on, even when the record changes or goes.
    QVERIFY(ExecStatement(QStringLiteral("delete from podprogramy")));
    Help::OpenHelp(m_folders);
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(readFile(path), bytes);
}

void TestHelp::nullStoredFileGivesAnEmptyHelpFile()
{
    storeHelp(QVariant(), QStringLiteral("SB"));
    Help::OpenHelp(m_folders);
    const QString path = QDir(m_folders.data).filePath(HelpName);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().file, path);
}

void TestHelp::missingRecordWarns()
{
    // Another stored file does not count, nor a name in other letter case.
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertStoredFile), {QStringLiteral("TESSARO.PDF"), QByteArray("x")},
                          QStringLiteral("Sb")));
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertStoredFile), {QStringLiteral("Folianto.pdf"), QByteArray("x")},
                          QStringLiteral("Sb")));
    QVERIFY_THROWS_EXCEPTION(SilentAbort, Help::OpenHelp(m_folders));
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().kind, MessageKind::Warning);
    QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Nie znaleziono pliku pomocy \"Folianto.pdf\""));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(m_folders.data).filePath(HelpName)));
}

// Bytes that are no compressed stream: the error goes to the user, and
// neither the help file nor a temporary one is left behind to be opened next
// time.
void TestHelp::damagedStoredFileLeavesNoFile()
{
    storeHelp(QByteArray("%PDF-1.4 not compressed at all"), QStringLiteral("SB"));
    QVERIFY_THROWS_EXCEPTION(StoreError, Help::OpenHelp(m_folders));
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(dataFolderEntries(), QStringList());
    QVERIFY(!IsTransactionActive());
}

void TestHelp::unwritableDataFolderLeavesNoFile()
{
    storeHelp(QByteArray("%PDF"), QStringLiteral("Sb"));
    // The data folder's place is taken by a file.
    writeFile(m_dir->filePath(QStringLiteral("data")), "x");
    QVERIFY_THROWS_EXCEPTION(StoreError, Help::OpenHelp(m_folders));
    QVERIFY(m_opened.isEmpty());
}

// The real folders: nothing is written beside the program; the help lands in
// the program's folder of the user's data.
void TestHelp::menuFetchesIntoTheUsersDataFolder()
{
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"anowak", 1, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    storeHelp(QByteArray("%PDF-1.4 pomoc"), QStringLiteral("Sb"));
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), m_db->path());
    messTes::HostChannel channel(QDBusConnection(QStringLiteral("no-bus")));
    TForm1 form({"folianto", LaunchCheck::LaunchToken(), "anowak"}, &channel);
    QCOMPARE(form.FormCreate(), TForm1::StartResult::Running);
    const QStringList programFolder = QDir(mojeInstal::ProgramFolder()).entryList();

    Unit1::MenuItem(form, QStringLiteral("Pomoc1"))->trigger();
    const QString expected = QDir(mojeInstal::ProgramDataFolder()).filePath(HelpName);
    QVERIFY(expected.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Norvex/")));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().file, expected);
    QCOMPARE(readFile(expected), QByteArray("%PDF-1.4 pomoc"));
    QCOMPARE(QDir(mojeInstal::ProgramFolder()).entryList(), programFolder);
}

int main(int argc, char **argv)
{
    // Private settings and data: the tests write the host's "serverName" and
    // the help file.
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    InstallDialogFailureReporter();
    TestHelp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_help.moc"
