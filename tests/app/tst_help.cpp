// Info > "Pomoc": which help file is opened, fetching it from the host's
// stored files into the user's data folder (complete or not at all), and the
// texts of the shell's failures. The desktop's opener is replaced by one that
// records what it is asked to open, or by a script on PATH; with that script,
// a run of the program in a child of this test ("--first-run") leaves a
// viewer open for the next start.

#include "app/Help.h"
#include "app/HelpViewer.h"
#include "app/LaunchCheck.h"
#include "app/MainMenu.h"
#include "app/ShellRun.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/PrivateMount.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// A guide of three pages: "Wstęp" on the first, "Skróty klawiszowe" on the
// second and third.
void writeGuide(const QString &path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&pdf);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSize(14);
    painter.setFont(font);
    const QStringList pages{QStringLiteral("Wstęp do programu"), QStringLiteral("Skróty klawiszowe: F1"),
                            QStringLiteral("Jeszcze raz skróty klawiszowe")};
    for (int i = 0; i < pages.size(); ++i) {
        if (i)
            pdf.newPage();
        painter.drawText(QPointF(600, 1200), pages.at(i));
    }
}

HelpViewer *shownViewer()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *viewer = qobject_cast<HelpViewer *>(w); viewer && viewer->isVisible())
            return viewer;
    }
    return nullptr;
}

// Puts a stand-in for the desktop's opener first on PATH, or no opener at
// all (script empty), for the guard's lifetime.
class OpenerOnPath {
public:
    explicit OpenerOnPath(const QByteArray &script) : m_path(qgetenv("PATH"))
    {
        if (!script.isEmpty()) {
            QFile opener(m_dir.filePath(QStringLiteral("xdg-open")));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write("#!/bin/sh\n" + script + "\n");
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", m_dir.path().toLocal8Bit() + (script.isEmpty() ? QByteArray() : ":" + m_path));
    }
    ~OpenerOnPath() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// A process of this test's making, ended by its id when the guard goes.
class EndsProcess {
public:
    explicit EndsProcess(qint64 pid) : m_pid(pid) {}
    ~EndsProcess()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGTERM);
    }

private:
    qint64 m_pid;
};

// The first run of the program, in a child of this test: the window is
// started on the database as the host starts it, "Pomoc" hands the guide
// to the desktop's opener, and once the opener has started its viewer the
// program ends.
int runFirstRun(const QString &database, const QString &viewerPidFile)
{
    int code = 0;
    {
        StartedWindow window(database, QStringLiteral("anowak"));
        if (window.started != TForm1::StartResult::Running)
            return 3;
        Unit1::MenuItem(*window.form, QStringLiteral("Pomoc1"))->trigger();
        if (!QTest::qWaitFor([&] { return QFileInfo(viewerPidFile).size() > 0; }, 30000))
            code = 4;
        if (!window.dialogs.shown().isEmpty())
            code = 5;
    }
    CloseDatabase();
    return code;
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
    void helpIsNeverWrittenThroughWhatStandsThere_data();
    void helpIsNeverWrittenThroughWhatStandsThere();
    void menuFetchesIntoTheUsersDataFolder();
    void failedOpenerShowsTheOwnViewer();
    void viewerFindsAndZooms();
    void desktopOpenerThatGivesUpShowsTheViewer_data();
    void desktopOpenerThatGivesUpShowsTheViewer();
    void unreadableGuideIsReported();
    void viewerLeftOpenHoldsNothingOfOurs();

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
    while (HelpViewer *viewer = shownViewer())
        delete viewer;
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

void TestHelp::helpIsNeverWrittenThroughWhatStandsThere_data()
{
    // What stands where the fetched help or its folder goes.
    QTest::addColumn<QString>("kind");
    QTest::newRow("file: dangling link") << "dangling";
    QTest::newRow("file: FIFO") << "fifo";
    QTest::newRow("file: device") << "device";
    QTest::newRow("folder: link to another folder") << "folder link";
    QTest::newRow("folder: another user's") << "foreign folder";
    QTest::newRow("read-only file system") << "read-only";
    QTest::newRow("full file system") << "full";
}

// The fetch refuses at once with the reason (the command's error), writes
// nothing through a link or into a FIFO, and leaves no file to be opened.
void TestHelp::helpIsNeverWrittenThroughWhatStandsThere()
{
    QFETCH(QString, kind);
    if ((kind.startsWith("foreign") || kind == "device") && ::geteuid() != 0)
        QSKIP("another user's folder or a device node needs root");
    const QString source = m_dir->filePath(QStringLiteral("source.pdf"));
    writeFile(source, helpBytes());
    storeHelp(source, QStringLiteral("Sf"));
    QTemporaryDir elsewhere;
    const QString path = QDir(m_folders.data).filePath(HelpName);
    const QByteArray path8 = QFile::encodeName(path);
    std::unique_ptr<privatemount::Tmpfs> mount;
    if (kind == "folder link") {
        QVERIFY(QDir().mkpath(QFileInfo(m_folders.data).path()));
        QVERIFY(QFile::link(elsewhere.path(), m_folders.data));
    } else if (kind == "read-only" || kind == "full") {
        mount = std::make_unique<privatemount::Tmpfs>(m_folders.data, 16 * 1024);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->error()));
        if (kind == "read-only")
            QVERIFY(mount->makeReadOnly());
    } else {
        QVERIFY(QDir().mkpath(m_folders.data));
        if (kind == "dangling")
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nowhere.pdf")), path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(path8.constData(), 0600), 0);
        else if (kind == "device")
            QCOMPARE(::mknod(path8.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        else
            QCOMPARE(::chown(QFile::encodeName(m_folders.data).constData(), 65534, 65534), 0);
    }

    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(StoreError, Help::OpenHelp(m_folders));
    QVERIFY2(clock.elapsed() < 2000, "nothing may block");
    QVERIFY(m_opened.isEmpty());
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    if (kind == "dangling" || kind == "fifo" || kind == "device") {
        // What stood there still does, and nothing was left beside it.
        QVERIFY(!QFileInfo(path).isFile());
        QCOMPARE(QDir(m_folders.data).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{HelpName});
    } else {
        QCOMPARE(dataFolderEntries(), QStringList());
    }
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

    QAction *help = Unit1::MenuItem(form, QStringLiteral("Pomoc1"));
    QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    const QString expected = QDir(mojeInstal::ProgramDataFolder()).filePath(HelpName);
    QVERIFY(expected.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Norvex/")));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().file, expected);
    QCOMPARE(readFile(expected), QByteArray("%PDF-1.4 pomoc"));
    QCOMPARE(QDir(mojeInstal::ProgramFolder()).entryList(), programFolder);
}

// The desktop cannot open the guide: the program's own viewer shows it,
// and nothing else is said.
void TestHelp::failedOpenerShowsTheOwnViewer()
{
    writeGuide(QDir(m_folders.program).filePath(HelpName));
    m_openResult = 31; // no application for the type
    Help::OpenHelp(m_folders);
    QCOMPARE(m_opened.size(), 1);
    HelpViewer *viewer = shownViewer();
    QVERIFY(viewer);
    QCOMPARE(viewer->document->pageCount(), 3);
    QCOMPARE(viewer->document->status(), QPdfDocument::Status::Ready);
    QVERIFY(viewer->windowTitle().contains(HelpName));
    QVERIFY(m_dialogs->shown().isEmpty());

    // Asked again, the same window comes to the front.
    Help::OpenHelp(m_folders);
    QCOMPARE(shownViewer(), viewer);
    int viewers = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        viewers += qobject_cast<HelpViewer *>(w) ? 1 : 0;
    QCOMPARE(viewers, 1);
}

void TestHelp::viewerFindsAndZooms()
{
    const QString guide = m_dir->filePath(HelpName);
    writeGuide(guide);
    HelpViewer viewer;
    QVERIFY(viewer.open(guide));
    viewer.resize(800, 600);
    viewer.show();
    QCOMPARE(viewer.currentPage(), 0);

    viewer.findText->setText(QStringLiteral("skróty klawiszowe"));
    viewer.find();
    QCOMPARE(viewer.resultCount(), 2);
    QCOMPARE(viewer.findResult->text(), QStringLiteral("1 z 2 (strona 2)"));
    QCOMPARE(viewer.currentPage(), 1);
    viewer.findNext();
    QCOMPARE(viewer.findResult->text(), QStringLiteral("2 z 2 (strona 3)"));
    QCOMPARE(viewer.currentPage(), 2);
    viewer.findNext(); // round to the first again
    QCOMPARE(viewer.currentPage(), 1);
    viewer.findPrevious();
    QCOMPARE(viewer.currentPage(), 2);

    viewer.findText->setText(QStringLiteral("nieobecne słowo"));
    viewer.find();
    QCOMPARE(viewer.resultCount(), 0);
    QCOMPARE(viewer.findResult->text(), QStringLiteral("Nie znaleziono"));

    viewer.goToPage(0);
    QCOMPARE(viewer.currentPage(), 0);
    viewer.previousPage(); // before the first: stays
    QCOMPARE(viewer.currentPage(), 0);
    viewer.nextPage();
    QCOMPARE(viewer.currentPage(), 1);
    QCOMPARE(viewer.pageBox->value(), 2);
    viewer.goToPage(7); // past the end: stays
    QCOMPARE(viewer.currentPage(), 1);

    viewer.zoomIn();
    QCOMPARE(viewer.view->zoomMode(), QPdfView::ZoomMode::Custom);
    const qreal larger = viewer.view->zoomFactor();
    QVERIFY(larger > 1.0);
    viewer.zoomOut();
    viewer.zoomOut();
    QVERIFY(viewer.view->zoomFactor() < larger);
    viewer.fitWidth();
    QCOMPARE(viewer.view->zoomMode(), QPdfView::ZoomMode::FitToWidth);

    // Every control has a name a screen reader can say.
    for (QWidget *w : viewer.findChildren<QWidget *>()) {
        if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(&viewer) && !qobject_cast<QLabel *>(w)
            && w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("HelpToolBar"))
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->metaObject()->className()));
    }
}

void TestHelp::desktopOpenerThatGivesUpShowsTheViewer_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("no application for PDF") << QByteArray("echo 'xdg-open: no method available' >&2; exit 3");
    QTest::newRow("the application failed") << QByteArray("exit 4");
    QTest::newRow("no opener installed") << QByteArray();
}

// The real desktop opener, stood in for on PATH: whether it is missing or
// gives up after starting, the guide ends in the program's own viewer.
void TestHelp::desktopOpenerThatGivesUpShowsTheViewer()
{
    QFETCH(QByteArray, script);
    SetShellOpener({});
    writeGuide(QDir(m_folders.program).filePath(HelpName));
    const OpenerOnPath opener(script);
    Help::OpenHelp(m_folders);
    QTRY_VERIFY(shownViewer());
    QVERIFY(m_dialogs->shown().isEmpty());
}

void TestHelp::unreadableGuideIsReported()
{
    writeFile(QDir(m_folders.program).filePath(HelpName), "%PDF-1.4 to nie jest cały plik");
    m_openResult = 31;
    Help::OpenHelp(m_folders);
    QVERIFY(!shownViewer());
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().kind, MessageKind::Error);
    QVERIFY2(m_dialogs->shown().first().text.startsWith(QStringLiteral("Nie mogę otworzyć pliku pomocy „Folianto.pdf”")),
             qPrintable(m_dialogs->shown().first().text));
}

// A PDF viewer the desktop started for "Pomoc" stays open after the program
// ends. It inherited nothing of the program but the standard streams, so
// the embedded database's file and the engine's lock files went with the
// program, and the next start opens the database while the viewer runs.
void TestHelp::viewerLeftOpenHoldsNothingOfOurs()
{
    SetShellOpener({});
    QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {"anowak", 1, "2024-01-01 08:00:00"}, QStringLiteral("SIS")));
    storeHelp(QByteArray("%PDF-1.4 pomoc"), QStringLiteral("Sb"));
    CloseDatabase(); // the embedded engine lets one program at a time hold the file
    const QString viewerPidFile = m_dir->filePath(QStringLiteral("viewer.pid"));
    // The desktop's opener starts a viewer that outlives it, and ends.
    const OpenerOnPath opener("sleep 300 </dev/null >/dev/null 2>&1 &\necho $! > '" + viewerPidFile.toLocal8Bit()
                              + "'");

    QProcess first;
    first.setProgram(QCoreApplication::applicationFilePath());
    first.setArguments({QStringLiteral("--first-run"), m_db->path(), viewerPidFile});
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start();
    QVERIFY(first.waitForFinished(120000));
    const qint64 viewer = readFile(viewerPidFile).trimmed().toLongLong();
    const EndsProcess endsViewer(viewer);
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(viewer > 0);
    QCOMPARE(::kill(pid_t(viewer), 0), 0); // still open

    QDir held(QStringLiteral("/proc/%1/fd").arg(viewer));
    QStringList fds = held.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::sort(fds.begin(), fds.end());
    QStringList where;
    for (const QString &fd : fds)
        where << fd + QStringLiteral(" -> ") + QFileInfo(held.filePath(fd)).symLinkTarget();
    QVERIFY2(fds == (QStringList{"0", "1", "2"}), qPrintable(where.join(u'\n')));

    StartedWindow next(m_db->path(), QStringLiteral("anowak"));
    QVERIFY2(next.started == TForm1::StartResult::Running, qPrintable(next.dialogs.texts().join(u'\n')));
    QCOMPARE(next.dialogs.texts(), QStringList());
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--first-run") == 0) { // this test's own settings and data
        FoliantoApplication app(argc, argv);
        InstallDialogFailureReporter();
        return runFirstRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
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
