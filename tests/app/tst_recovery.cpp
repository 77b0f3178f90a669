// Nothing lost: a document with unsaved edits is kept when the host closes
// or ends the program, every period while it runs, and on SIGTERM; at the
// next start for the same database and user it is offered back. Saving it
// or the user's own close removes it; declined ones wait in "stare".
//
// The tests that kill or stop a program start this executable again as a
// child ("--child"), which runs a window over the same database.

#include "app/DocumentRecovery.h"
#include "app/LaunchCheck.h"
#include "app/TerminationSignal.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "editor/DocumentFiles.h"
#include "editor/FieldsPane.h"
#include "editor/FileDialogs.h"
#include "editor/FormatActions.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "store/ConnectionSettings.h"
#include "store/Tables.h"
#include "store/mojeDB.h"
#include "tests/app/StartedWindow.h"
#include "tests/common/TestDatabase.h"
#include "tests/schemas/LibraryRows.h"
#include "ui/FoliantoApplication.h"
#include "ui/TNVXComboBox.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

const QString SchemaKey = QStringLiteral("5C4E3F2A1B0C4D5E6F708192A3B4C5D6DS");
const QString FirstKey = QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9DW");
const QString SecondKey = QStringLiteral("1A1B2C3D4E5F60718293A4B5C6D7E8F9DW");

class SaveDialog : public DocumentFileDialogs {
public:
    QString fileName;
    QString openFileName(QWidget *) override { return {}; }
    QString saveFileName(QWidget *) override { return fileName; }
    QString pdfFileName(QWidget *) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};

// Answers like the script, after running something first (a host message
// that comes while the question is open).
class InterruptedResponder : public ScriptedResponder {
public:
    std::function<void()> first;
    int messageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int x, int y) override
    {
        if (first)
            std::exchange(first, nullptr)();
        return ScriptedResponder::messageDialog(text, kind, buttons, x, y);
    }
};

void edit(TForm1 &form, const QString &text)
{
    form.formatActions()->Pozwledytowa1Click();
    QTextCursor c(form.REdit()->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

QJsonObject description(const DocumentRecovery &recovery)
{
    QFile file(recovery.files().descriptionFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child: a window over the database that makes an edit, says "ready",
// and runs until it is killed or ends.
int runChild(const QStringList &args)
{
    const QString database = args.value(2), user = args.value(3), text = args.value(5);
    const int period = args.value(4).toInt();
    StartedWindow window(database, user);
    if (window.started != TForm1::StartResult::Running)
        return 3;
    TForm1 &form = *window.form;
    form.recovery()->setPeriod(period);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &form, &TForm1::Terminate);
    QCoreApplication::processEvents(); // the offer: nothing to offer
    edit(form, text);
    std::printf("ready\n");
    std::fflush(stdout);
    const int code = QCoreApplication::exec();
    std::printf("ended %d\n", code);
    std::fflush(stdout);
    CloseDatabase();
    return code;
}

bool waitForLine(QProcess &process, const QByteArray &line)
{
    QDeadlineTimer deadline(60000);
    QByteArray out;
    while (!deadline.hasExpired()) {
        out += process.readAllStandardOutput();
        if (out.contains(line))
            return true;
        if (process.state() != QProcess::Running)
            return false;
        process.waitForReadyRead(200);
    }
    return false;
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hostCloseKeepsItAndYesRestores();
    void noMovesItAsideForGood();
    void savingAndTheUsersCloseRemoveIt();
    void endAtOnceKeepsIt();
    void closedWhileAskingLeavesItForNextTime();
    void anotherUserIsNotAsked();
    void declinedOnesGoAfterThirtyDays();
    void killedAfterAPeriodLosesNothing();
    void sigtermClosesNormallyAndKeepsIt();
    void programEndsNormallyOnSigterm();
    void fieldValuesComeBack();

private:
    void addLibrary();
    std::unique_ptr<StartedWindow> startWindow(const QString &user = QStringLiteral("devov"));
    // Runs the queued offer; returns the texts it showed.
    QStringList offer(StartedWindow &window);
    void chooseSchema(StartedWindow &window);
    std::unique_ptr<QProcess> startChild(int period, const QString &text);

    std::unique_ptr<TestDatabase> m_db;
};

void TestRecovery::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    addLibrary();
}

void TestRecovery::cleanup()
{
    m_db.reset();
    QDir(mojeInstal::RecoveryFolder()).removeRecursively();
}

void TestRecovery::addLibrary()
{
    for (const char *user : {"devov", "anowak"})
        QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {QString::fromLatin1(user), 1, "2024-01-01 08:00:00"},
                              QStringLiteral("SIS")));
    LibraryRows::insertSnippet(FirstKey, QStringLiteral("Strony umowy"), SchemaKey, QStringLiteral(" "),
                               LibraryRows::rtfOf({"Wynajmuj\\'b9cy i Najemca"}));
    LibraryRows::insertSnippet(SecondKey, QStringLiteral("Czynsz"), SchemaKey, QStringLiteral(" "),
                               LibraryRows::rtfOf({"Czynsz wynosi 2000 z\\'b3"}));
    LibraryRows::insertSchema(SchemaKey, QStringLiteral("Umowa najmu"),
                              LibraryRows::schemaContent({FirstKey, SecondKey}));
}

std::unique_ptr<StartedWindow> TestRecovery::startWindow(const QString &user)
{
    auto window = std::make_unique<StartedWindow>(m_db->path(), user);
    if (window->started != TForm1::StartResult::Running)
        return nullptr;
    window->form->setEndApplication([] {});
    return window;
}

QStringList TestRecovery::offer(StartedWindow &window)
{
    const qsizetype before = window.dialogs.shown().size();
    QCoreApplication::processEvents();
    return window.dialogs.texts().mid(before);
}

void TestRecovery::chooseSchema(StartedWindow &window)
{
    SchemaComposer *composer = window.form->schemas();
    QVERIFY(composer->CBSchem->SelectKey(SchemaKey) >= 0);
    composer->CBSchemSelect();
    QCOMPARE(composer->LBSchem->keys(), (QStringList{FirstKey, SecondKey}));
}

void TestRecovery::hostCloseKeepsItAndYesRestores()
{
    QByteArray fingerprint;
    QString rtfFile;
    {
        auto window = startWindow();
        QVERIFY(window);
        QVERIFY(offer(*window).isEmpty());
        chooseSchema(*window);
        fingerprint = window->form->schemas()->listOrigin().fingerprint;
        edit(*window->form, QStringLiteral(" Dopisek klienta"));
        DocumentRecovery *recovery = window->form->recovery();
        QVERIFY(recovery->hasUnsavedEdits());
        QVERIFY(!QFile::exists(recovery->files().documentFile())); // the period has not passed

        emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
        QVERIFY(!window->form->isVisible());
        QVERIFY(window->dialogs.shown().isEmpty()); // the host's close never asks
        rtfFile = recovery->files().documentFile();
        QVERIFY(fileBytes(rtfFile).contains("Dopisek klienta"));
        QVERIFY(fileBytes(rtfFile).startsWith("{\\rtf1"));
        const QJsonObject o = description(*recovery);
        QCOMPARE(o.value("user").toString(), QStringLiteral("devov"));
        QCOMPARE(o.value("database").toString().size(), 40);
        QCOMPARE(o.value("connection").toString(), m_db->path());
        QCOMPARE(o.value("schema").toObject().value("key").toString(), SchemaKey);
        QCOMPARE(o.value("schema").toObject().value("title").toString(), QStringLiteral("Umowa najmu"));
        QCOMPARE(o.value("list").toArray().size(), 2);
        QCOMPARE(o.value("list").toArray().at(1).toObject().value("key").toString(), SecondKey);
        QVERIFY(o.value("editable").toBool());
        const QDateTime written = QDateTime::fromString(o.value("written").toString(), Qt::ISODate);
        QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTime())) < 600);
    }
    QVERIFY(QFile::exists(rtfFile));

    auto window = startWindow();
    QVERIFY(window);
    window->dialogs.answerYes();
    const QStringList asked = offer(*window);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QStringLiteral("Znaleziono dokument niezapisany podczas ostatniej pracy (")),
             qPrintable(asked.first()));
    QVERIFY2(asked.first().endsWith(QStringLiteral(", schemat Umowa najmu). Przywrócić go?")), qPrintable(asked.first()));
    const QString when = asked.first().section(u'(', 1).section(u',', 0, 0);
    QVERIFY2(QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm")).isValid(), qPrintable(when));

    TForm1 &form = *window->form;
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Dopisek klienta")));
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Wynajmujący i Najemca")));
    QCOMPARE(form.schemas()->LBSchem->entries(),
             (KeyedEntries{{QStringLiteral("Strony umowy"), FirstKey}, {QStringLiteral("Czynsz"), SecondKey}}));
    QCOMPARE(form.schemas()->listOrigin().key, SchemaKey);
    QCOMPARE(form.schemas()->listOrigin().fingerprint, fingerprint);
    QCOMPARE(form.schemas()->CBSchem->SelectedKey(), SchemaKey);
    QVERIFY(!form.REdit()->isReadOnly());
    QVERIFY(form.TBREdit()->isEnabled());
    QVERIFY(form.schemas()->documentChanged());
    QVERIFY(form.recovery()->hasUnsavedEdits());
    // Still kept until it is saved, and written again at the next close.
    emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
    QVERIFY(fileBytes(rtfFile).contains("Dopisek klienta"));
}

void TestRecovery::noMovesItAsideForGood()
{
    QString oldFolder;
    {
        auto window = startWindow();
        offer(*window);
        edit(*window->form, QStringLiteral("Tekst do odrzucenia"));
        emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
        oldFolder = window->form->recovery()->files().oldFolder();
    }
    {
        auto window = startWindow();
        window->dialogs.answerNo();
        QCOMPARE(offer(*window).size(), 1);
        QVERIFY(!window->form->REdit()->plainText().contains(QStringLiteral("Tekst do odrzucenia")));
        QVERIFY(!QFile::exists(window->form->recovery()->files().documentFile()));
        const QStringList old = QDir(oldFolder).entryList(QDir::Files);
        QCOMPARE(old.size(), 2);
        QVERIFY(old.first().endsWith(QStringLiteral(".json")) && old.last().endsWith(QStringLiteral(".rtf")));
        QVERIFY(fileBytes(QDir(oldFolder).filePath(old.last())).contains("Tekst do odrzucenia"));
        emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
    }
    auto window = startWindow();
    QVERIFY(offer(*window).isEmpty());
}

void TestRecovery::savingAndTheUsersCloseRemoveIt()
{
    auto window = startWindow();
    offer(*window);
    TForm1 &form = *window->form;
    DocumentRecovery *recovery = form.recovery();
    recovery->setPeriod(20);
    const QString kept = recovery->files().documentFile();
    edit(form, QStringLiteral("Pierwsza wersja"));
    QTRY_VERIFY(fileBytes(kept).contains("Pierwsza wersja"));
    edit(form, QStringLiteral(" i druga"));
    QTRY_VERIFY(fileBytes(kept).contains("i druga"));

    QTemporaryDir dir;
    SaveDialog save;
    save.fileName = dir.filePath(QStringLiteral("umowa.rtf"));
    form.documentFiles()->setDialogs(&save);
    QVERIFY(Unit1::MenuItem(form, QStringLiteral("Zapiszjako1"))->isEnabled());
    Unit1::MenuItem(form, QStringLiteral("Zapiszjako1"))->trigger();
    QVERIFY(QFile::exists(save.fileName));
    QVERIFY(!QFile::exists(kept));
    QVERIFY(!recovery->hasUnsavedEdits());
    QTest::qWait(100);
    QVERIFY(!QFile::exists(kept));

    edit(form, QStringLiteral(" po zapisie"));
    QTRY_VERIFY(QFile::exists(kept));
    window->dialogs.answerYes(); // "Zamknąć program i utracić zmiany?"
    QVERIFY(form.close());
    QCOMPARE(window->dialogs.texts(), QStringList{QString::fromUtf8(TForm1::CloseQuestion)});
    QVERIFY(!QFile::exists(kept));
    form.documentFiles()->setDialogs(nullptr);
}

void TestRecovery::endAtOnceKeepsIt()
{
    auto window = startWindow();
    offer(*window);
    bool ended = false;
    window->form->setEndApplication([&ended] { ended = true; });
    edit(*window->form, QStringLiteral("Koniec natychmiast"));
    emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 1);
    QVERIFY(ended);
    QVERIFY(fileBytes(window->form->recovery()->files().documentFile()).contains("Koniec natychmiast"));
}

void TestRecovery::closedWhileAskingLeavesItForNextTime()
{
    QString kept;
    {
        auto window = startWindow();
        offer(*window);
        edit(*window->form, QStringLiteral("Czeka na pytanie"));
        emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
        kept = window->form->recovery()->files().documentFile();
    }
    {
        auto window = startWindow();
        InterruptedResponder dialogs;
        ScopedDialogResponder use(&dialogs);
        bool ended = false;
        window->form->setEndApplication([&ended] { ended = true; });
        // The host ends the program while the question is open; the dialog
        // then closes as if declined.
        dialogs.first = [&] { emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 1); };
        dialogs.answerNo();
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.shown().size(), 1);
        QVERIFY(ended);
        QVERIFY(fileBytes(kept).contains("Czeka na pytanie"));
        QVERIFY(!QDir(window->form->recovery()->files().oldFolder()).exists());
    }
    auto window = startWindow();
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    QVERIFY(window->form->REdit()->plainText().contains(QStringLiteral("Czeka na pytanie")));
}

void TestRecovery::anotherUserIsNotAsked()
{
    {
        auto window = startWindow();
        offer(*window);
        edit(*window->form, QStringLiteral("Praca devov"));
        emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
    }
    auto other = startWindow(QStringLiteral("anowak"));
    QVERIFY(offer(*other).isEmpty());
    other.reset();
    auto window = startWindow();
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
}

void TestRecovery::declinedOnesGoAfterThirtyDays()
{
    const QString oldFolder = QDir(mojeInstal::RecoveryFolder()).filePath(QStringLiteral("stare"));
    QVERIFY(QDir().mkpath(oldFolder));
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[name, days] : {std::pair{"dawny.rtf", 31}, std::pair{"swiezy.rtf", 29}}) {
        QFile file(QDir(oldFolder).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 x}");
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
    }
    auto window = startWindow();
    QCOMPARE(QDir(oldFolder).entryList(QDir::Files), QStringList{"swiezy.rtf"});
}

std::unique_ptr<QProcess> TestRecovery::startChild(int period, const QString &text)
{
    // The embedded engine lets one program at a time hold the file.
    CloseDatabase();
    auto child = std::make_unique<QProcess>();
    child->setProgram(QCoreApplication::applicationFilePath());
    child->setArguments({QStringLiteral("--child"), m_db->path(), QStringLiteral("devov"), QString::number(period), text});
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start();
    if (!child->waitForStarted(30000) || !waitForLine(*child, "ready"))
        return nullptr;
    return child;
}

void TestRecovery::killedAfterAPeriodLosesNothing()
{
    auto child = startChild(200, QStringLiteral("Zapisane przed awarią"));
    QVERIFY(child);
    // The period passes while the child runs: its document is written.
    QDir folder(mojeInstal::RecoveryFolder());
    QTRY_VERIFY_WITH_TIMEOUT(!folder.entryList({QStringLiteral("*.rtf")}, QDir::Files).isEmpty(), 30000);
    const QString kept = folder.filePath(folder.entryList({QStringLiteral("*.rtf")}, QDir::Files).first());
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(kept).contains("Zapisane przed awari"), 30000);
    ::kill(pid_t(child->processId()), SIGKILL);
    QVERIFY(child->waitForFinished(30000));
    QCOMPARE(child->exitStatus(), QProcess::CrashExit);

    auto window = startWindow();
    QVERIFY(window);
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    QVERIFY(window->form->REdit()->plainText().contains(QStringLiteral("Zapisane przed awarią")));
    QCOMPARE(window->form->recovery()->files().documentFile(), kept); // the dead child's slot is free
}

void TestRecovery::sigtermClosesNormallyAndKeepsIt()
{
    auto child = startChild(3600 * 1000, QStringLiteral("Zamknięte sygnałem"));
    QVERIFY(child);
    ::kill(pid_t(child->processId()), SIGTERM);
    QVERIFY(child->waitForFinished(30000));
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child->exitCode(), 0);
    QVERIFY(child->readAllStandardOutput().contains("ended 0"));

    auto window = startWindow();
    QVERIFY(window);
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    QVERIFY(window->form->REdit()->plainText().contains(QStringLiteral("Zamknięte sygnałem")));
}

// The program itself, started as the host starts it: SIGTERM runs the close
// sequence (the host hears "closing") and the program ends with code 0. The
// lists' read is still open then, so the close commits: the database client
// must not have cut the connection on the signal first.
void TestRecovery::programEndsNormallyOnSigterm()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus: run under dbus-run-session");
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), m_db->path());
    CloseDatabase();
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("recovery-host"));
    messTes::HostChannel host(bus);
    QVERIFY(host.listen());
    QSignalSpy heard(&host, &messTes::HostChannel::hostMessage);

    QProcess program;
    program.setProgram(QStringLiteral(FOLIANTO_PROGRAM));
    program.setArguments({LaunchCheck::LaunchToken(), QStringLiteral("devov")});
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    QVERIFY(program.waitForStarted(30000));
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 60000);
    QCOMPARE(heard.at(0).at(2).toUInt(), quint32(messTes::HostProgramNumber | messTes::StateStarted));

    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QTRY_COMPARE(heard.size(), 2);
    QCOMPARE(heard.at(1).at(2).toUInt(), quint32(messTes::HostProgramNumber | messTes::StateClosing));
    QDBusConnection::disconnectFromBus(QStringLiteral("recovery-host"));
}

// The fields' values go with the kept document and come back with it: the
// restored schema, composed again, is filled with them.
void TestRecovery::fieldValuesComeBack()
{
    const QString fieldsSchema = QStringLiteral("6C4E3F2A1B0C4D5E6F708192A3B4C5D6DS");
    const QString fieldsSnippet = QStringLiteral("2A1B2C3D4E5F60718293A4B5C6D7E8F9DW");
    LibraryRows::insertSnippet(fieldsSnippet, QStringLiteral("Najemca"), fieldsSchema, QStringLiteral(" "),
                               LibraryRows::rtfOf({"Najemca: \\{\\{Najemca\\}\\}"}));
    LibraryRows::insertSchema(fieldsSchema, QStringLiteral("Umowa z polami"),
                              LibraryRows::schemaContent({fieldsSnippet}));
    const QString tenant = QStringLiteral("Jan Kowalski");
    {
        auto window = startWindow();
        QVERIFY(window);
        QVERIFY(offer(*window).isEmpty());
        SchemaComposer *composer = window->form->schemas();
        QVERIFY(composer->CBSchem->SelectKey(fieldsSchema) >= 0);
        composer->CBSchemSelect();
        QLineEdit *edit = window->form->fieldsPane()->editOf(QStringLiteral("Najemca"));
        QVERIFY(edit);
        QTest::keyClicks(edit, tenant);
        QTRY_VERIFY(window->form->REdit()->plainText().contains(QStringLiteral("Najemca: Jan Kowalski")));
        ::edit(*window->form, QStringLiteral(" Dopisek"));

        emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
        const QJsonObject fields = description(*window->form->recovery()).value("fields").toObject();
        QCOMPARE(fields.toVariantMap().values(), QVariantList{tenant});
    }

    auto window = startWindow();
    QVERIFY(window);
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    TForm1 &form = *window->form;
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Najemca: Jan Kowalski")));
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Dopisek")));
    QCOMPARE(form.schemas()->listOrigin().key, fieldsSchema);

    window->dialogs.answerYes(); // the restored document's edits may go
    form.schemas()->CBSchemSelect();
    QTRY_VERIFY(form.REdit()->plainText().contains(QStringLiteral("Najemca: Jan Kowalski")));
    QVERIFY(!form.REdit()->plainText().contains(QStringLiteral("Dopisek")));
    QCOMPARE(form.fieldsPane()->editOf(QStringLiteral("Najemca"))->text(), tenant);
}

int main(int argc, char **argv)
{
    FoliantoApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--child"))
        return runChild(args);
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"

