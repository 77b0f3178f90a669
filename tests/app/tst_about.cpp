// Info > "O programie": the about text to the character, the version record
// read from a program file, and the user's data folders made at start.

#include "app/About.h"
#include "app/mojeInstal.h"
#include "ui/DialogResponder.h"
#include "ui/FoliantoApplication.h"
#include "ui/ScriptedResponder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Put together at run time, so this test's own file holds no record but the
// program code's.
QByteArray record(const QByteArray &version)
{
    return QByteArray("FOLIANTO-FILE-") + QByteArray("VERSION:") + version;
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void aboutBox();
    void fileVersionText_data();
    void fileVersionText();
    void dataFoldersAtStart_data();
    void dataFoldersAtStart();
};

void TestAbout::aboutBox()
{
    // Compared character by character: the years passed in, two CRs, then the name and version,
    // with the spaces exactly as written.
    const QString text = QStringLiteral("2005-2006\r\rNorvex Vellumar   ver 2.2.2.2");
    QCOMPARE(About::AboutText(QStringLiteral("2005-2006")), text);
    ScriptedResponder dialogs;
    ScopedDialogResponder use(&dialogs);
    // The scripted responder records the message instead of showing a dialog, so the click must
    // leave one information entry holding the same text AboutText returns.
    About::OProgramie1Click();
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown().first().kind, MessageKind::Information);
    QCOMPARE(dialogs.shown().first().text, text);
}

void TestAbout::fileVersionText_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" : no file at all
    QTest::addColumn<QString>("version");
    const QByteArray nul(1, '\0');
    QTest::newRow("no file") << QByteArray("-") << "";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("no record") << QByteArray("ELF and nothing else") << "";
    QTest::newRow("a record") << "head" + nul + record("1.2.3.4") + nul + "tail" << "1.2.3.4";
    // Each part is read as a number, so "01" comes back as "1"; 65535 is still accepted.
    QTest::newRow("numbers as numbers") << record("01.0.65535.7") + nul << "1.0.65535.7";
    QTest::newRow("three numbers") << record("1.2.3") + nul << "";
    QTest::newRow("a number over 16 bits") << record("1.2.3.65536") + nul << "";
    QTest::newRow("not a number") << record("1.2.x.4") + nul << "";
    QTest::newRow("cut off at the end") << record("1.2.3.4") << "";
    // A record that fails does not end the search: the scan goes on to the next marker and returns
    // its version.
    QTest::newRow("a bad record, then a good one") << record("9") + nul + record("5.6.7.8") + nul << "5.6.7.8";
}

void TestAbout::fileVersionText()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, version);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("program"));
    if (content != "-") {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(About::FileVersionText(name), version);
}

void TestAbout::dataFoldersAtStart_data()
{
    QTest::addColumn<QString>("blocked"); // a file where this folder should be
    QTest::addColumn<QStringList>("made");
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The program folder is the executable's file name with its first letter upper case and the
    // rest lower case; an executable named tst_about gives Tst_about.
    const QString program = QStringLiteral("home/Norvex/") + title.left(1).toUpper() + title.mid(1).toLower();
    QTest::newRow("all made") << QString() << QStringList{"home", "home/Norvex", program};
    QTest::newRow("no data home") << "home" << QStringList();
    QTest::newRow("no maker's folder") << "home/Norvex" << QStringList{"home"};
}

// Made in order; the first that cannot be made stops the rest, silently.
void TestAbout::dataFoldersAtStart()
{
    QFETCH(QString, blocked);
    QFETCH(QStringList, made);
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Points the data home at a not yet existing "home" inside the temporary folder, so whatever
    // Start makes is listed under "home".
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
    if (!blocked.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(blocked).path()));
        QFile file(dir.filePath(blocked));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    mojeInstal::Start();
    QStringList folders;
    // Every folder at any depth is listed relative to the temporary folder and sorted, so the
    // result does not depend on iteration order.
    QDirIterator it(dir.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(dir.path()).relativeFilePath(it.next());
    folders.sort();
    const QString programData = mojeInstal::ProgramDataFolder();
    // Put back before any QCOMPARE, since a failing comparison returns at once and would leave the
    // environment changed.
    qputenv("XDG_DATA_HOME", previous);
    QCOMPARE(folders, made);
    if (blocked.isEmpty())
        QCOMPARE(programData, dir.filePath(made.last()));
}

int main(int argc, char **argv)
{
    QTemporaryDir data;
    // Set before the application object exists, so nothing made at start reaches the user's real
    // data folder.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    FoliantoApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Norvex   Vellumar"));
    TestAbout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_about.moc"
