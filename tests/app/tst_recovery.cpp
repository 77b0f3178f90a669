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
#include "core/PrivateFiles.h"
#include "editor/rtf/RtfReader.h"
#include "store/StoreLimits.h"
#include "tests/common/OtherClient.h"
#include "tests/common/PrivateMount.h"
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
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// FirstKey and SecondKey are the two snippets of the schema SchemaKey, in that order (see
// addLibrary); the fields schema uses its own pair of keys.
const QString SchemaKey = QStringLiteral("5C4E3F2A1B0C4D5E6F708192A3B4C5D6DS");
const QString FirstKey = QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9DW");
const QString SecondKey = QStringLiteral("1A1B2C3D4E5F60718293A4B5C6D7E8F9DW");
// A schema whose snippet has fields: one named twice, one with a default.
const QString FieldsSchema = QStringLiteral("7C4E3F2A1B0C4D5E6F708192A3B4C5D6DS");
const QString FieldsSnippet = QStringLiteral("3A1B2C3D4E5F60718293A4B5C6D7E8F9DW");
// Notes and dialogs for a copy that cannot be kept begin with this prefix; the tests match them by
// it.
const QString Failure = QString::fromUtf8(DocumentRecovery::FailurePrefix);

// Every file dialog except saving answers as if cancelled, with an empty name or false; saving
// returns whatever name the test sets.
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
        // std::exchange clears first before the call, so if the callback itself opens a dialog,
        // that nested question does not run it again.
        if (first)
            std::exchange(first, nullptr)();
        return ScriptedResponder::messageDialog(text, kind, buttons, x, y);
    }
};

void edit(TForm1 &form, const QString &text)
{
    // Editing is turned on through the menu action's handler before text goes in, and the text is
    // appended at the end so the composed snippets stay in place for later contains() checks.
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
    // An invalid JSON file also gives an empty object, because fromJson returns a null document
    // and its object() is empty.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document a copy holds, as text (fields as their markers).
QString keptText(const QString &rtfFile)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // The copy is read through the program's own RTF reader, so tests can tell markers left in the
    // copy apart from values filled into it.
    rtf::readRtf(fileBytes(rtfFile), cursor);
    return document.toPlainText();
}

QJsonObject keptFields(const DocumentRecovery &recovery)
{
    return description(recovery).value("fields").toObject();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate matters when an existing description or document is replaced with shorter bytes;
    // the whole count must be written.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Something that is not a folder or file of ours, at path.
void makeHostile(const QString &kind, const QString &path, const QString &victim)
{
    const QByteArray name = QFile::encodeName(path);
    // A kind outside these four creates nothing.
    if (kind == "link")
        QVERIFY(QFile::link(victim, path));
    else if (kind == "file")
        put(path, "plik");
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == "device")
        QCOMPARE(::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
}

// Types text into a line edit of the pane in place of what it holds.
void typeValue(FieldsPane *pane, const QString &field, const QString &value)
{
    // editOf gives null for a name the pane does not list; QVERIFY2 then reports that name.
    QLineEdit *line = pane->editOf(field);
    QVERIFY2(line, qPrintable(field));
    // Selecting all first makes the clicks replace the old value instead of appending to it.
    line->selectAll();
    QTest::keyClicks(line, value);
}

// Says "waiting" once the command waits for the database, then waits.
class WaitingResponder : public ScriptedResponder {
public:
    WaitEnd serverWait(ServerWait &wait) override
    {
        // Flushed at once, so the parent's waitForLine sees the line while this process is still
        // blocked in the wait.
        std::printf("waiting\n");
        std::fflush(stdout);
        return ScriptedResponder::serverWait(wait);
    }
};

// The child: a window over the database that makes an edit, says "ready",
// and runs until it is killed or ends. With "wait", a command then waits
// for the database.
int runChild(const QStringList &args)
{
    // Argument positions follow startChild: 1 is "--child", then database, user, period, text and
    // mode; a missing mode reads as empty.
    const QString database = args.value(2), user = args.value(3), text = args.value(5), mode = args.value(6);
    const int period = args.value(4).toInt();
    StartedWindow window(database, user);
    // Exit code 3 ends the child before it prints "ready", so waitForLine sees the process stop
    // and startChild returns null.
    if (window.started != TForm1::StartResult::Running)
        return 3;
    TForm1 &form = *window.form;
    // The parent chooses the period: a short one makes a copy appear while the child runs, a very
    // long one means only the close can write it.
    form.recovery()->setPeriod(period);
    TerminationSignal termination;
    // SIGTERM arrives as a Qt signal, so Terminate runs in the event loop like any other close.
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &form, &TForm1::Terminate);
    QCoreApplication::processEvents(); // the offer: nothing to offer
    edit(form, text);
    WaitingResponder waiting;
    // For this scope database waits are answered by the waiting responder, which announces them on
    // stdout.
    ScopedDialogResponder useWaiting(&waiting);
    // A colleague holds a row the command then changes: the command waits.
    std::unique_ptr<OtherClient> colleague;
    if (mode == QLatin1String("wait")) {
        colleague = std::make_unique<OtherClient>(database);
        colleague->exec("update KD_WYCINKI set TYTUL = 'Zmienia kolega' where GID = '0A1B2C3D4E5F60718293A4B5C6D7E8F9DW'");
        // Queued with a zero timer, the rename starts only inside exec below, after "ready" has
        // been printed; it changes the row the colleague holds, so it waits.
        QTimer::singleShot(0, &form, [] {
            RunCommand([] { ExecStatement(QString::fromLatin1(Sql::RenameSnippet), {QStringLiteral("Czeka"), FirstKey}); });
        });
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // exec returns once Terminate ends the loop; "ended" with the code lets the parent check that
    // the close ran normally.
    const int code = QCoreApplication::exec();
    // The colleague's connection goes before the program's own database is closed.
    colleague.reset();
    std::printf("ended %d\n", code);
    std::fflush(stdout);
    CloseDatabase();
    return code;
}

bool waitForLine(QProcess &process, const QByteArray &line)
{
    QDeadlineTimer deadline(60000);
    QByteArray out;
    // Output is gathered across reads because the line may arrive in pieces; the wait gives up
    // early once the process stops, and is polled in 200 ms steps under a 60 s deadline.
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
    void fieldsStayLiveThroughRestores();
    void fillAloneIsKept();
    void sigtermDuringAWaitKeepsIt();
    void hostilePlaces_data();
    void hostilePlaces();
    void readOnlyFolderStillOffers();
    void fullDiskSaysWhyAndKeepsThePair();
    void unreadableDescription_data();
    void unreadableDescription();
    void largeCopyIsReadWithTheWindowAnswering();

private:
    void addLibrary();
    void addFieldsSchema();
    void chooseFieldsSchema(StartedWindow &window);
    // The host closes the program.
    static void hostClose(StartedWindow &window);
    std::unique_ptr<StartedWindow> startWindow(const QString &user = QStringLiteral("devov"));
    // Runs the queued offer; returns the texts it showed.
    QStringList offer(StartedWindow &window);
    void chooseSchema(StartedWindow &window);
    // The child works on the test's database, or on the one named.
    std::unique_ptr<QProcess> startChild(int period, const QString &text, const QString &mode = QString(),
                                         const QString &database = QString());

    std::unique_ptr<TestDatabase> m_db;
};

void TestRecovery::init()
{
    // Each case starts on a new database holding two users and the library.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    addLibrary();
}

void TestRecovery::cleanup()
{
    // The database goes first, before the recovery folder is cleared.
    m_db.reset();
    // What a case left in the folder's place goes, never what it points to.
    const QString folder = mojeInstal::RecoveryFolder();
    if (privatefiles::EntryAt(folder) == privatefiles::Entry::Folder)
        QDir(folder).removeRecursively();
    else
        ::unlink(QFile::encodeName(folder).constData());
    // Undoes the host settings that individual cases set, so they do not carry into later cases.
    mojeInstal::OpenHostSettings()->remove(QLatin1String(ConnectionSettingsKeys::BlobLimit));
    mojeInstal::OpenHostSettings()->remove(QLatin1String(ConnectionSettingsKeys::DatabasePassword));
}

void TestRecovery::addLibrary()
{
    // A second user is needed by anotherUserIsNotAsked.
    for (const char *user : {"devov", "anowak"})
        QVERIFY(ExecStatement(QLatin1String(Sql::InsertUser), {QString::fromLatin1(user), 1, "2024-01-01 08:00:00"},
                              QStringLiteral("SIS")));
    LibraryRows::insertSnippet(FirstKey, QStringLiteral("Strony umowy"), SchemaKey, QStringLiteral(" "),
                               LibraryRows::rtfOf({"Wynajmuj\\'b9cy i Najemca"}));
    LibraryRows::insertSnippet(SecondKey, QStringLiteral("Czynsz"), SchemaKey, QStringLiteral(" "),
                               LibraryRows::rtfOf({"Czynsz wynosi 2000 z\\'b3"}));
    // The schema lists FirstKey then SecondKey; chooseSchema checks that order.
    LibraryRows::insertSchema(SchemaKey, QStringLiteral("Umowa najmu"),
                              LibraryRows::schemaContent({FirstKey, SecondKey}));
}

std::unique_ptr<StartedWindow> TestRecovery::startWindow(const QString &user)
{
    auto window = std::make_unique<StartedWindow>(m_db->path(), user);
    // Null when the window did not reach Running; every caller verifies the pointer before using
    // it.
    if (window->started != TForm1::StartResult::Running)
        return nullptr;
    // The host's end action becomes a no-op, so a close with end does not end the test run;
    // endAtOnceKeepsIt swaps in a flag to see it called.
    window->form->setEndApplication([] {});
    return window;
}

QStringList TestRecovery::offer(StartedWindow &window)
{
    // Only the texts shown after this point are returned, so dialogs from earlier steps are not
    // counted as the offer.
    const qsizetype before = window.dialogs.shown().size();
    QCoreApplication::processEvents();
    return window.dialogs.texts().mid(before);
}

void TestRecovery::addFieldsSchema()
{
    // The second Najemca marker differs in spaces and case, yet the pane later lists three fields,
    // so both spellings count as one name; Miasto has a default after the bar, Data has none.
    LibraryRows::insertSnippet(FieldsSnippet, QStringLiteral("Strony z polami"), FieldsSchema, QStringLiteral(" "),
                               LibraryRows::rtfOf({"Najemca: \\{\\{Najemca\\}\\}, podpis: \\{\\{ najemca \\}\\}.",
                                                   "Miasto: \\{\\{Miasto|Warszawa\\}\\}. Data: \\{\\{Data\\}\\}."}));
    LibraryRows::insertSchema(FieldsSchema, QStringLiteral("Umowa z polami"), LibraryRows::schemaContent({FieldsSnippet}));
}

void TestRecovery::chooseFieldsSchema(StartedWindow &window)
{
    SchemaComposer *composer = window.form->schemas();
    // SelectKey gives a negative index when the key is not in the box.
    QVERIFY(composer->CBSchem->SelectKey(FieldsSchema) >= 0);
    composer->CBSchemSelect();
    // The pane having an edit for Najemca shows that composing ran.
    QVERIFY(window.form->fieldsPane()->editOf(QStringLiteral("Najemca")));
}

void TestRecovery::hostClose(StartedWindow &window)
{
    // Passes 0 as the last argument; only endAtOnceKeepsIt and
    // closedWhileAskingLeavesItForNextTime pass 1, where they expect the end action to run.
    emit window.channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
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
        // The window lives only in this block, so it is destroyed before the second start; the
        // copy must outlive it.
        auto window = startWindow();
        QVERIFY(window);
        QVERIFY(offer(*window).isEmpty());
        chooseSchema(*window);
        fingerprint = window->form->schemas()->listOrigin().fingerprint;
        edit(*window->form, QStringLiteral(" Dopisek klienta"));
        DocumentRecovery *recovery = window->form->recovery();
        QVERIFY(recovery->hasUnsavedEdits());
        QVERIFY(!QFile::exists(recovery->files().documentFile())); // the period has not passed

        // The host's close writes the copy at once, although the period had not passed.
        emit window->channel.hostMessage(QLatin1String(messTes::HostCloseMessage), 0, 0);
        QVERIFY(!window->form->isVisible());
        QVERIFY(window->dialogs.shown().isEmpty()); // the host's close never asks
        rtfFile = recovery->files().documentFile();
        QVERIFY(fileBytes(rtfFile).contains("Dopisek klienta"));
        QVERIFY(fileBytes(rtfFile).startsWith("{\\rtf1"));
        const QJsonObject o = description(*recovery);
        QCOMPARE(o.value("user").toString(), QStringLiteral("devov"));
        // The database is recorded as a 40-character identifier, apart from the path stored under
        // "connection".
        QCOMPARE(o.value("database").toString().size(), 40);
        QCOMPARE(o.value("connection").toString(), m_db->path());
        QCOMPARE(o.value("schema").toObject().value("key").toString(), SchemaKey);
        QCOMPARE(o.value("schema").toObject().value("title").toString(), QStringLiteral("Umowa najmu"));
        QCOMPARE(o.value("list").toArray().size(), 2);
        QCOMPARE(o.value("list").toArray().at(1).toObject().value("key").toString(), SecondKey);
        QVERIFY(o.value("editable").toBool());
        const QDateTime written = QDateTime::fromString(o.value("written").toString(), Qt::ISODate);
        // The write time must lie within 600 s of now.
        QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTime())) < 600);
    }
    QVERIFY(QFile::exists(rtfFile));

    auto window = startWindow();
    QVERIFY(window);
    // The answer is set before the offer runs, so the question is answered as soon as it is shown.
    window->dialogs.answerYes();
    const QStringList asked = offer(*window);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QStringLiteral("Znaleziono dokument niezapisany podczas ostatniej pracy (")),
             qPrintable(asked.first()));
    QVERIFY2(asked.first().endsWith(QStringLiteral(", schemat Umowa najmu). Przywrócić go?")), qPrintable(asked.first()));
    // The time is the text between the opening parenthesis and the first comma after it, in
    // yyyy-MM-dd HH:mm form.
    const QString when = asked.first().section(u'(', 1).section(u',', 0, 0);
    QVERIFY2(QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm")).isValid(), qPrintable(when));

    TForm1 &form = *window->form;
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Dopisek klienta")));
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Wynajmujący i Najemca")));
    // The schema list comes back with its titles and keys in order, and with the same origin and
    // fingerprint it had before the close.
    QCOMPARE(form.schemas()->LBSchem->entries(),
             (KeyedEntries{{QStringLiteral("Strony umowy"), FirstKey}, {QStringLiteral("Czynsz"), SecondKey}}));
    QCOMPARE(form.schemas()->listOrigin().key, SchemaKey);
    QCOMPARE(form.schemas()->listOrigin().fingerprint, fingerprint);
    QCOMPARE(form.schemas()->CBSchem->SelectedKey(), SchemaKey);
    // A restored document is editable and still counts as unsaved, so the next close keeps it
    // again.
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
        // A declined copy is not restored and leaves its slot, but moves to the old folder instead
        // of being deleted.
        QCOMPARE(offer(*window).size(), 1);
        QVERIFY(!window->form->REdit()->plainText().contains(QStringLiteral("Tekst do odrzucenia")));
        QVERIFY(!QFile::exists(window->form->recovery()->files().documentFile()));
        // QDir sorts by name by default, so the description (.json) comes before the document
        // (.rtf).
        const QStringList old = QDir(oldFolder).entryList(QDir::Files);
        QCOMPARE(old.size(), 2);
        QVERIFY(old.first().endsWith(QStringLiteral(".json")) && old.last().endsWith(QStringLiteral(".rtf")));
        QVERIFY(fileBytes(QDir(oldFolder).filePath(old.last())).contains("Tekst do odrzucenia"));
        // No edit is made in this window, and the third start must find nothing to offer.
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
    // A short period lets the QTRY checks below see each periodic write.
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
    // Saving under a name removes the copy at once, and the 100 ms wait, many periods long, shows
    // no later periodic write brings it back.
    QVERIFY(!QFile::exists(kept));
    QVERIFY(!recovery->hasUnsavedEdits());
    QTest::qWait(100);
    QVERIFY(!QFile::exists(kept));

    edit(form, QStringLiteral(" po zapisie"));
    // A new edit after saving makes the copy appear again.
    QTRY_VERIFY(QFile::exists(kept));
    window->dialogs.answerYes(); // "Zamknąć program i utracić zmiany?"
    // The user's own confirmed close removes the copy; the close question must be the only dialog
    // shown.
    QVERIFY(form.close());
    QCOMPARE(window->dialogs.texts(), QStringList{QString::fromUtf8(TForm1::CloseQuestion)});
    QVERIFY(!QFile::exists(kept));
    // save is declared after window and so is destroyed first; the form must not keep pointing at
    // it.
    form.documentFiles()->setDialogs(nullptr);
}

void TestRecovery::endAtOnceKeepsIt()
{
    auto window = startWindow();
    offer(*window);
    bool ended = false;
    window->form->setEndApplication([&ended] { ended = true; });
    edit(*window->form, QStringLiteral("Koniec natychmiast"));
    // With 1 as the last argument the end action has run by the time emit returns, and the copy is
    // already on disk.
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
        // One question, the end ran, the copy is intact and no old folder exists: the decline
        // caused by the end did not move the copy aside.
        QCOMPARE(dialogs.shown().size(), 1);
        QVERIFY(ended);
        QVERIFY(fileBytes(kept).contains("Czeka na pytanie"));
        QVERIFY(!QDir(window->form->recovery()->files().oldFolder()).exists());
    }
    auto window = startWindow();
    window->dialogs.answerYes();
    // The next start therefore offers the same copy again.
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
    // The other user's start must not ask about devov's copy; that window is closed before devov
    // starts again.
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
    // One file 31 days old and one 29 days old place the removal bound between them.
    for (const auto &[name, days] : {std::pair{"dawny.rtf", 31}, std::pair{"swiezy.rtf", 29}}) {
        QFile file(QDir(oldFolder).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 x}");
        // Closing flushes the write first; a write after setFileTime would move the modification
        // time back to now.
        file.close();
        // The file is opened again because QFileDevice::setFileTime needs an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
    }
    // Only the start is needed: it clears old declined copies on its way up.
    auto window = startWindow();
    QCOMPARE(QDir(oldFolder).entryList(QDir::Files), QStringList{"swiezy.rtf"});
}

std::unique_ptr<QProcess> TestRecovery::startChild(int period, const QString &text, const QString &mode,
                                                  const QString &database)
{
    // The embedded engine lets one program at a time hold the file.
    CloseDatabase();
    auto child = std::make_unique<QProcess>();
    // The child is this same test executable; main sends "--child" to runChild.
    child->setProgram(QCoreApplication::applicationFilePath());
    child->setArguments(
        {QStringLiteral("--child"), database.isEmpty() ? m_db->path() : database, QStringLiteral("devov"),
         QString::number(period), text, mode});
    // Only stderr is forwarded; stdout stays readable for waitForLine.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start();
    // Null when the child does not start within 30 s or never prints "ready".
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
    // The first .rtf in the folder is the child's copy; the wait allows for the child's start and
    // its first period.
    QTRY_VERIFY_WITH_TIMEOUT(!folder.entryList({QStringLiteral("*.rtf")}, QDir::Files).isEmpty(), 30000);
    const QString kept = folder.filePath(folder.entryList({QStringLiteral("*.rtf")}, QDir::Files).first());
    // Only the ASCII beginning of the text is searched for in the raw RTF bytes, since the last
    // letter may be written in an encoded form.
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
    // An hour-long period leaves only the SIGTERM close to write the copy; exit code 0 and "ended
    // 0" show the normal close ran.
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
    // The started program takes its database from the host settings; the test's own connection is
    // closed so the program can open the file.
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), m_db->path());
    CloseDatabase();
    // A separate named session bus connection plays the host and records each message the program
    // sends.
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
    // The third argument of the first message carries the program number with the started state;
    // after SIGTERM the second carries the closing state.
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
    // A schema and snippet of this case alone, with a single field.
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
        // Only one field exists, so its single value must be the typed tenant.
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
    // The schema is composed again after the discard question is answered yes; "Dopisek" is gone,
    // but Najemca is filled from the restored values.
    form.schemas()->CBSchemSelect();
    QTRY_VERIFY(form.REdit()->plainText().contains(QStringLiteral("Najemca: Jan Kowalski")));
    QVERIFY(!form.REdit()->plainText().contains(QStringLiteral("Dopisek")));
    QCOMPARE(form.fieldsPane()->editOf(QStringLiteral("Najemca"))->text(), tenant);
}


// The fields go with the copy as fields: the copy's document holds their
// markers and the description their values, so that the restored document
// is filled again, the pane lists every field with its value, a value fills
// each of its places, and close after close loses nothing.
void TestRecovery::fieldsStayLiveThroughRestores()
{
    addFieldsSchema();
    const QString filledLine = QStringLiteral("Najemca: %1, podpis: %1.");
    // Besides the typed Najemca, the description also holds Miasto's default and an empty Data.
    const QJsonObject firstValues{{"Najemca", "Jan Kowalski"}, {"Miasto", "Warszawa"}, {"Data", ""}};
    {
        auto window = startWindow();
        QVERIFY(window);
        QVERIFY(offer(*window).isEmpty());
        chooseFieldsSchema(*window);
        typeValue(window->form->fieldsPane(), QStringLiteral("Najemca"), QStringLiteral("Jan Kowalski"));
        QTRY_VERIFY(window->form->REdit()->plainText().contains(filledLine.arg("Jan Kowalski")));
        edit(*window->form, QStringLiteral(" Dopisek"));
        hostClose(*window);
        DocumentRecovery &recovery = *window->form->recovery();
        QCOMPARE(keptFields(recovery), firstValues);
        const QString kept = keptText(recovery.files().documentFile());
        // The copy keeps each marker as written, the spaced lower-case spelling included, and
        // holds no filled value.
        QVERIFY2(kept.contains(QStringLiteral("Najemca: {{Najemca}}, podpis: {{ najemca }}.")), qPrintable(kept));
        QVERIFY2(kept.contains(QStringLiteral("Miasto: {{Miasto|Warszawa}}. Data: {{Data}}.")), qPrintable(kept));
        QVERIFY(kept.contains(QStringLiteral("Dopisek")));
        QVERIFY(!kept.contains(QStringLiteral("Kowalski")));
    }
    // Restored: every field in the pane with its value; closed again at
    // once, the copy is the same.
    {
        auto window = startWindow();
        window->dialogs.answerYes();
        QCOMPARE(offer(*window).size(), 1);
        TForm1 &form = *window->form;
        FieldsPane *pane = form.fieldsPane();
        const QString text = form.REdit()->plainText();
        QVERIFY2(text.contains(filledLine.arg("Jan Kowalski")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Miasto: Warszawa. Data: {{Data}}.")));
        QVERIFY(text.contains(QStringLiteral("Dopisek")));
        // Three fields: the two Najemca spellings make one name.
        QCOMPARE(pane->documentFields().fields().size(), 3);
        QCOMPARE(pane->editOf(QStringLiteral("Najemca"))->text(), QStringLiteral("Jan Kowalski"));
        QCOMPARE(pane->editOf(QStringLiteral("Miasto"))->text(), QStringLiteral("Warszawa"));
        QCOMPARE(pane->editOf(QStringLiteral("Data"))->text(), QString());
        QCOMPARE(pane->unfilledNames(), QStringList{QStringLiteral("Data")});
        QVERIFY(pane->wantsToShow());
        hostClose(*window);
        // Closing again straight after the restore writes the same values and still the unfilled
        // markers.
        QCOMPARE(keptFields(*form.recovery()), firstValues);
        QVERIFY(keptText(form.recovery()->files().documentFile()).contains(QStringLiteral("{{ najemca }}")));
    }
    // A new value fills both places of the name, and is what the next copy keeps.
    {
        auto window = startWindow();
        window->dialogs.answerYes();
        QCOMPARE(offer(*window).size(), 1);
        TForm1 &form = *window->form;
        typeValue(form.fieldsPane(), QStringLiteral("Najemca"), QStringLiteral("Anna Nowak"));
        typeValue(form.fieldsPane(), QStringLiteral("Data"), QStringLiteral("1 maja"));
        // The new value replaces the old one in both places of the name.
        QTRY_VERIFY(form.REdit()->plainText().contains(filledLine.arg("Anna Nowak")));
        QVERIFY(!form.REdit()->plainText().contains(QStringLiteral("Kowalski")));
        QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Data: 1 maja.")));
        hostClose(*window);
        QCOMPARE(keptFields(*form.recovery()),
                 (QJsonObject{{"Najemca", "Anna Nowak"}, {"Miasto", "Warszawa"}, {"Data", "1 maja"}}));
    }
    // And the schema chosen again after the restore fills its document
    // with the restored values.
    auto window = startWindow();
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    TForm1 &form = *window->form;
    QVERIFY(form.REdit()->plainText().contains(filledLine.arg("Anna Nowak")));
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Data: 1 maja.")));
    window->dialogs.answerYes(); // the restored document's edits may go
    form.schemas()->CBSchemSelect();
    QTRY_VERIFY(form.REdit()->plainText().contains(filledLine.arg("Anna Nowak")));
    QVERIFY(!form.REdit()->plainText().contains(QStringLiteral("Dopisek")));
    QCOMPARE(form.fieldsPane()->editOf(QStringLiteral("Najemca"))->text(), QStringLiteral("Anna Nowak"));
    QCOMPARE(form.fieldsPane()->editOf(QStringLiteral("Data"))->text(), QStringLiteral("1 maja"));
}

// Values typed into the pane are the user's work, with no other edit.
void TestRecovery::fillAloneIsKept()
{
    addFieldsSchema();
    {
        auto window = startWindow();
        QVERIFY(offer(*window).isEmpty());
        chooseFieldsSchema(*window);
        DocumentRecovery *recovery = window->form->recovery();
        // Composing and filling defaults is not the user's work; the value typed into the pane on
        // its own makes the document unsaved.
        QVERIFY(!recovery->hasUnsavedEdits()); // composed, defaults filled: nothing of the user's yet
        typeValue(window->form->fieldsPane(), QStringLiteral("Najemca"), QStringLiteral("Ewa Lis"));
        QVERIFY(recovery->hasUnsavedEdits());
        hostClose(*window);
        QVERIFY(QFile::exists(recovery->files().documentFile()));
    }
    auto window = startWindow();
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    QVERIFY(window->form->REdit()->plainText().contains(QStringLiteral("Najemca: Ewa Lis, podpis: Ewa Lis.")));
    QCOMPARE(window->form->fieldsPane()->editOf(QStringLiteral("Najemca"))->text(), QStringLiteral("Ewa Lis"));
}

// SIGTERM while a command waits for the database: the close is put off
// until the wait ends, but the program may end first. The copy is written
// at once, from the document in memory.
void TestRecovery::sigtermDuringAWaitKeepsIt()
{
    // The wait needs a server, because an embedded database allows one program at a time, and the
    // colleague's connection and the child's must run together.
    if (!PrivateServer::isAvailable())
        QSKIP("the Firebird server is not installed: a window waits for a server only");
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    // The password in the host settings lets the child log in to the server.
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::DatabasePassword),
                                             QLatin1String(TestPassword));
    auto child = startChild(3600 * 1000, QStringLiteral("Czekało na bazę"), QStringLiteral("wait"),
                            server.connectionString(m_db->path()));
    QVERIFY(child);
    // SIGTERM is sent only after the child has said it is inside the wait.
    QVERIFY(waitForLine(*child, "waiting"));
    ::kill(pid_t(child->processId()), SIGTERM);
    QVERIFY(child->waitForFinished(60000));
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child->exitCode(), 0);
    server.stop(); // the window below opens the file itself

    auto window = startWindow();
    QVERIFY(window);
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    QVERIFY(window->form->REdit()->plainText().contains(QStringLiteral("Czekało na bazę")));
}

// What stands in place of the folder or of a slot's file is never written
// through and never waited on: a folder that cannot be used is said in the
// status bar and again at the close; a slot's file in the way sends the
// copy to the next slot, with a note.
void TestRecovery::hostilePlaces_data()
{
    // reason is the text expected in the status bar after the entry's native path and ": ".
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder: a link to another folder") << "folder" << "link" << "to dowiązanie symboliczne";
    QTest::newRow("folder: a file") << "folder" << "file" << "w miejscu folderu stoi plik";
    QTest::newRow("folder: a FIFO") << "folder" << "fifo" << "to nie jest zwykły plik";
    QTest::newRow("folder: a device") << "folder" << "device" << "to nie jest zwykły plik";
    QTest::newRow("document: a link to another file") << "document" << "link" << "to dowiązanie symboliczne";
    QTest::newRow("document: a FIFO") << "document" << "fifo" << "to nie jest zwykły plik";
    QTest::newRow("description: a link to another file") << "description" << "link" << "to dowiązanie symboliczne";
    QTest::newRow("description: a device") << "description" << "device" << "to nie jest zwykły plik";
}

void TestRecovery::hostilePlaces()
{
    QFETCH(QString, place);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir victims;
    const QString victimFile = victims.filePath(QStringLiteral("dokument.txt"));
    put(victimFile, "dokument użytkownika");
    const QString victimFolder = victims.filePath(QStringLiteral("Dokumenty"));
    QVERIFY(QDir().mkpath(victimFolder));

    QString hostile;
    if (place == "folder") {
        hostile = mojeInstal::RecoveryFolder();
        // Only the parent is created, so the hostile entry goes at the folder's own path.
        QVERIFY(QDir().mkpath(QFileInfo(hostile).path()));
    } else {
        // This first window is destroyed when the block ends, before the entry is planted at its
        // slot's file name.
        auto window = startWindow(); // learns the slot's names
        offer(*window);
        hostile = place == "document" ? window->form->recovery()->files().documentFile()
                                      : window->form->recovery()->files().descriptionFile();
    }
    // The folder case links to the victim folder, the others to the victim file.
    makeHostile(kind, hostile, place == "folder" ? victimFolder : victimFile);

    auto window = startWindow();
    QVERIFY(window);
    TForm1 &form = *window->form;
    QVERIFY(offer(*window).isEmpty());
    const QString note = form.statusBar()->currentMessage();
    QVERIFY2(note.contains(QDir::toNativeSeparators(hostile) + QStringLiteral(": ") + reason), qPrintable(note));
    edit(form, QStringLiteral("Praca do zachowania"));
    hostClose(*window);
    // A folder that cannot be used gives a failure note at the start and one error dialog at the
    // close, naming the path.
    if (place == "folder") {
        QVERIFY2(note.startsWith(Failure), qPrintable(note));
        QCOMPARE(window->dialogs.shown().size(), 1);
        QCOMPARE(window->dialogs.shown().first().kind, MessageKind::Error);
        QVERIFY(window->dialogs.texts().first().startsWith(Failure + QDir::toNativeSeparators(hostile)));
    } else {
        // A slot file in the way is only noted, with no dialog, and the copy goes to another file
        // in the same folder.
        QVERIFY2(note.startsWith(QStringLiteral("Pominięto w kopiach do odzysku: ")), qPrintable(note));
        QVERIFY(window->dialogs.shown().isEmpty());
        const QString kept = form.recovery()->files().documentFile();
        QVERIFY(kept != hostile && QFileInfo(kept).path() == QFileInfo(hostile).path());
        QVERIFY(fileBytes(kept).contains("Praca do zachowania"));
    }
    // Neither victim is written through; the planted entry remains a link in the link rows and is
    // not a link in any other row.
    QCOMPARE(fileBytes(victimFile), QByteArray("dokument użytkownika"));
    QVERIFY(QDir(victimFolder).isEmpty());
    QCOMPARE(privatefiles::EntryAt(hostile) == privatefiles::Entry::Link, kind == "link");
}

// A folder that can only be read: the copy an earlier run left there is
// offered and restored; that no new one can be kept is said at the start
// and at the close.
void TestRecovery::readOnlyFolderStillOffers()
{
    // Mounting needs the test's own mount namespace, which takes root; the 1 MiB tmpfs is
    // unmounted by the guard when the case ends.
    if (!privatemount::Available())
        QSKIP("no mount namespace of the test's own (it takes root): no read-only folder to try");
    const QString folder = mojeInstal::RecoveryFolder();
    QCOMPARE(privatemount::MountTmpfs(folder, 1024 * 1024), QString());
    const auto unmount = qScopeGuard([&] { privatemount::Unmount(folder); });
    {
        auto window = startWindow();
        offer(*window);
        edit(*window->form, QStringLiteral("Zapisane przed zablokowaniem"));
        hostClose(*window);
    }
    // Made read-only only after the first window has written its copy there.
    QCOMPARE(privatemount::RemountReadOnly(folder), QString());

    auto window = startWindow();
    QVERIFY(window);
    TForm1 &form = *window->form;
    const QString note = form.statusBar()->currentMessage();
    QVERIFY2(note.startsWith(Failure) && note.endsWith(QStringLiteral("system plików tylko do odczytu")), qPrintable(note));
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Zapisane przed zablokowaniem")));
    edit(form, QStringLiteral(" i dalej"));
    // Cleared so that only the dialog shown at the close is counted.
    window->dialogs.clear();
    hostClose(*window);
    QCOMPARE(window->dialogs.texts().size(), 1);
    QVERIFY2(window->dialogs.texts().first().startsWith(Failure), qPrintable(window->dialogs.texts().first()));
}

// A full disk: the reason is named, once in the status bar and at the
// close, and the earlier pair stays whole.
void TestRecovery::fullDiskSaysWhyAndKeepsThePair()
{
    if (!privatemount::Available())
        QSKIP("no mount namespace of the test's own (it takes root): no full disk to try");
    const QString folder = mojeInstal::RecoveryFolder();
    // At 64 KiB the first small copy fits, and a later large one cannot.
    QCOMPARE(privatemount::MountTmpfs(folder, 64 * 1024), QString());
    const auto unmount = qScopeGuard([&] { privatemount::Unmount(folder); });
    QByteArray document, described;
    QString documentFile;
    {
        auto window = startWindow();
        offer(*window);
        edit(*window->form, QStringLiteral("Pierwsza kopia"));
        hostClose(*window);
        documentFile = window->form->recovery()->files().documentFile();
        document = fileBytes(documentFile);
        described = fileBytes(window->form->recovery()->files().descriptionFile());
        QVERIFY(document.contains("Pierwsza kopia"));
    }
    auto window = startWindow();
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    TForm1 &form = *window->form;
    // 40000 repeats of a seven-character word make 280000 characters, far beyond the 64 KiB mount;
    // the 20 period starts a write that then fails.
    edit(form, QStringLiteral(" słowo").repeated(40000));
    form.recovery()->setPeriod(20);
    QTRY_VERIFY(form.statusBar()->currentMessage().startsWith(Failure));
    QVERIFY2(form.statusBar()->currentMessage().endsWith(QStringLiteral("brak miejsca na dysku")),
             qPrintable(form.statusBar()->currentMessage()));
    window->dialogs.clear();
    hostClose(*window);
    QCOMPARE(window->dialogs.texts().size(), 1);
    QVERIFY2(window->dialogs.texts().first().startsWith(Failure)
                 && window->dialogs.texts().first().endsWith(QStringLiteral("brak miejsca na dysku")),
             qPrintable(window->dialogs.texts().first()));
    // The failed write leaves the earlier document and description byte for byte.
    QCOMPARE(fileBytes(documentFile), document);
    QCOMPARE(fileBytes(window->form->recovery()->files().descriptionFile()), described);
    // Nothing half written is left beside the pair.
    QCOMPARE(QDir(folder).entryList({QFileInfo(documentFile).completeBaseName() + QStringLiteral(".*")},
                                    QDir::Files | QDir::Hidden | QDir::System)
                 .size(),
             3); // the document, its description and the slot's lock
}

// A description that cannot be read, or names no database, still gives the
// text back (of no schema, with a note) and is moved aside, never deleted;
// one that names another database or user is left for it.
void TestRecovery::unreadableDescription_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("offered");
    QTest::newRow("not JSON") << "garbage" << true;
    QTest::newRow("a format of no version") << "format" << true;
    QTest::newRow("no database") << "database" << true;
    QTest::newRow("another database") << "otherDatabase" << false;
    QTest::newRow("another user") << "otherUser" << false;
}

void TestRecovery::unreadableDescription()
{
    QFETCH(QString, change);
    QFETCH(bool, offered);
    QString documentFile, descriptionFile;
    {
        auto window = startWindow();
        offer(*window);
        chooseSchema(*window);
        edit(*window->form, QStringLiteral(" Tekst z opisem"));
        hostClose(*window);
        documentFile = window->form->recovery()->files().documentFile();
        descriptionFile = window->form->recovery()->files().descriptionFile();
    }
    QJsonObject o = QJsonDocument::fromJson(fileBytes(descriptionFile)).object();
    QByteArray changed;
    if (change == "garbage") {
        // Cut off mid-object, so the text is not valid JSON.
        changed = "{\"format\": 1, \"database\": ";
    } else {
        if (change == "format")
            o.insert("format", 7);
        else if (change == "database")
            o.remove("database");
        else if (change == "otherDatabase")
            o.insert("database", QString(40, u'0'));
        else
            o.insert("user", "anowak");
        changed = QJsonDocument(o).toJson();
    }
    put(descriptionFile, changed);
    const QByteArray document = fileBytes(documentFile);

    auto window = startWindow();
    QVERIFY(window);
    TForm1 &form = *window->form;
    window->dialogs.answerYes();
    const QStringList asked = offer(*window);
    // A copy for another database or user is not offered; the new window takes another slot, and
    // its close leaves that copy's pair untouched.
    if (!offered) {
        QVERIFY(asked.isEmpty());
        QVERIFY(form.recovery()->files().documentFile() != documentFile);
        edit(form, QStringLiteral("Inna praca"));
        hostClose(*window);
        QCOMPARE(fileBytes(documentFile), document);
        QCOMPARE(fileBytes(descriptionFile), changed);
        return;
    }
    QCOMPARE(asked.size(), 1);
    // An unreadable description still gives the text back without a schema; the description is
    // moved into "uszkodzone" with its exact bytes, and the note names where.
    QVERIFY2(asked.first().endsWith(QStringLiteral(", bez schematu). Przywrócić go?")), qPrintable(asked.first()));
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Wynajmujący i Najemca")));
    QVERIFY(form.REdit()->plainText().contains(QStringLiteral("Tekst z opisem")));
    QVERIFY(form.schemas()->LBSchem->entries().isEmpty());
    QVERIFY(form.schemas()->listOrigin().key.isEmpty());
    const QStringList aside = QDir(QDir(mojeInstal::RecoveryFolder()).filePath(QStringLiteral("uszkodzone")))
                                  .entryList(QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString moved = QDir(mojeInstal::RecoveryFolder()).filePath(QStringLiteral("uszkodzone/") + aside.first());
    QCOMPARE(fileBytes(moved), changed);
    const QString note = form.statusBar()->currentMessage();
    QVERIFY2(note.startsWith(QStringLiteral("Przywrócono sam tekst dokumentu, bez schematu i wartości pól: opis kopii "))
                 && note.contains(QDir::toNativeSeparators(moved)),
             qPrintable(note));
    // The restored text keeps the old slot and counts as unsaved, so a close keeps it again.
    QCOMPARE(form.recovery()->files().documentFile(), documentFile);
    QVERIFY(form.recovery()->hasUnsavedEdits());
}

// A copy larger than a blob may be is offered with a warning and read on a
// thread of its own while the window answers; "Przerwij" keeps it in "stare".
void TestRecovery::largeCopyIsReadWithTheWindowAnswering()
{
    // The offer's warning then names 1 MB as the limit.
    mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::BlobLimit), 1);
    QString documentFile;
    {
        auto window = startWindow();
        offer(*window);
        edit(*window->form, QStringLiteral("Mały"));
        hostClose(*window);
        documentFile = window->form->recovery()->files().documentFile();
    }
    QByteArray large = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    const QByteArray paragraph = "Umowa najmu lokalu mieszkalnego, \\b czynsz\\b0  p\\'b3atny z g\\'f3ry.\\par\r\n";
    // Paragraphs are added until the copy passes 12 × 1024 × 1024 = 12582912 bytes, which the
    // warning and the progress text call 12 MB.
    while (large.size() < 12 * 1024 * 1024)
        large += paragraph;
    large += "Koniec kopii.}";
    put(documentFile, large);

    {
        auto window = startWindow();
        int steps = 0;
        window->dialogs.onProgress = [&](int) { ++steps; };
        window->dialogs.answerYes();
        const QStringList asked = offer(*window);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("Uwaga: kopia ma 12 MB, więcej niż 1 MB")), qPrintable(asked.first()));
        // At least three progress steps show the window's loop ran while the copy was being read.
        QVERIFY2(steps >= 3, qPrintable(QString::number(steps))); // the window answered while it was read
        QCOMPARE(window->dialogs.progressTexts().value(0), QStringLiteral("Wczytywanie kopii dokumentu (12 MB) …"));
        QVERIFY(window->form->REdit()->plainText().endsWith(QStringLiteral("Koniec kopii.")));
        QVERIFY(window->form->recovery()->hasUnsavedEdits());
    }
    put(documentFile, large); // as the close left it, without waiting for its writer

    auto window = startWindow();
    // Stopping at the first progress step cancels the read: the document stays empty, and the copy
    // moves to the old folder whole, leaving its slot.
    window->dialogs.stopProgressAt(0);
    window->dialogs.answerYes();
    QCOMPARE(offer(*window).size(), 1);
    QVERIFY(window->form->REdit()->plainText().isEmpty());
    const QString note = window->form->statusBar()->currentMessage();
    QVERIFY2(note.startsWith(QStringLiteral("Przerwano wczytywanie kopii dokumentu; zachowano ją w pliku „")), qPrintable(note));
    const QStringList old = QDir(window->form->recovery()->files().oldFolder()).entryList({QStringLiteral("*.rtf")});
    QCOMPARE(old.size(), 1);
    QCOMPARE(fileBytes(QDir(window->form->recovery()->files().oldFolder()).filePath(old.first())).size(), large.size());
    QVERIFY(!QFile::exists(documentFile));
}

int main(int argc, char **argv)
{
    // Before any thread: read-only and full folders are mounted in it.
    privatemount::EnterOwnNamespace();
    FoliantoApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // A child run goes straight to runChild and never enters the test runner.
    if (args.value(1) == QLatin1String("--child"))
        return runChild(args);
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"

