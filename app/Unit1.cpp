#include "app/Unit1.h"

#include "app/LaunchCheck.h"
#include "app/About.h"
#include "app/DocumentStatus.h"
#include "app/DocumentRecovery.h"
#include "app/Help.h"
#include "app/MainMenu.h"
#include "app/ProgramSettings.h"
#include "app/Rights.h"
#include "app/StartUp.h"
#include "app/UserActivity.h"
#include "app/WheelToArrows.h"
#include "app/WindowFit.h"
#include "app/WindowLayout.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "editor/DateCommands.h"
#include "editor/DocumentFiles.h"
#include "editor/FieldsPane.h"
#include "editor/FontList.h"
#include "editor/FormatActions.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "editor/Ruler.h"
#include "editor/SpellingDecoration.h"
#include "lang/SpellingService.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "snippets/SnippetCommands.h"
#include "snippets/SnippetLibrary.h"
#include "snippets/SnippetListBox.h"
#include "store/Failure.h"
#include "store/ServerWait.h"
#include "ui/FoliantoApplication.h"
#include "ui/mojeDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// How often a host message or a close that came during a wait for the
// server is tried again.
constexpr int HostMessageRetryMs = 100;
// How long a note of recovery stays in the status bar.
constexpr int RecoveryNoteMilliseconds = 20000;
} // namespace

TForm1::TForm1(const QStringList &arguments, messTes::HostChannel *channel, QWidget *parent)
    : QMainWindow(parent), m_arguments(arguments), m_channel(channel),
      m_endApplication([] { QCoreApplication::exit(0); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(Caption));
    setGeometry(Unit1::DesignGeometry);
    buildWindow();
}

TForm1::~TForm1()
{
    if (m_wheel)
        qApp->removeEventFilter(m_wheel);
}

void TForm1::buildWindow()
{
    m_menu = Unit1::BuildMainMenu(*this);

    QStatusBar *status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setFixedHeight(19);
    status->setSizeGripEnabled(false);

    m_snippets = new SnippetLibrary(this);
    m_schemas = new SchemaComposer(this);
    m_toolBar = new FormatToolBar(this);
    m_editor = new RichEdit(this);
    m_editor->setObjectName(QStringLiteral("REdit"));
    m_editor->setReadOnly(true);
    m_ruler = new Ruler(m_editor, this);
    m_fieldsPane = new FieldsPane(m_editor, this);

    setCentralWidget(
        Unit1::BuildClientArea(*m_snippets, *m_schemas, *m_toolBar, *m_ruler, *m_editor, *m_fieldsPane));
    // Owned by the status bar, which goes before the lists and the editor it
    // watches, so their last signals on the way out find nobody listening.
    auto *counts = new DocumentStatus(status, m_editor, m_schemas->LBSchem->model(), status);
    // A fill changes the text with the editor's signals held.
    connect(m_fieldsPane, &FieldsPane::documentFilled, counts, &DocumentStatus::updateCounts);
    wireCommands();
}

// The rooms own their commands; here they meet each other and the menu.
void TForm1::wireCommands()
{
    m_format = new FormatActions(m_toolBar, m_editor, this);
    m_format->Connect();
    m_format->setRuler(m_ruler);
    m_files = new DocumentFiles(m_editor, this, this);
    ConnectCommand(m_toolBar->button(QStringLiteral("ToolButton1")), &QAction::triggered, m_files,
                   &DocumentFiles::ToolButton1Click);
    connect(m_files, &DocumentFiles::documentLoaded, m_format, &FormatActions::SyncFormatControls);
    m_dates = new DateCommands(m_toolBar->dateMenu(), m_editor, this);

    m_schemas->setDocument(m_editor, m_toolBar);
    SnippetLibrary *snippets = m_snippets;
    m_schemas->setSnippetList(
        snippets->LBWyc, [snippets] { return snippets->selectedSnippetEntry(); },
        [snippets] { return snippets->listedSnippetEntries(); });
    connect(m_schemas, &SchemaComposer::schemasLoaded, m_snippets, &SnippetLibrary::ShowSchemaSelector);
    // The library owns the browsing mode; the radio items only show it.
    connect(m_snippets, &SnippetLibrary::modeChanged, this, [this](BrowseMode mode) {
        (mode == BrowseMode::ByGroup ? m_menu.Wybierajwggrup1 : m_menu.Wybierajwgschematw1)->setChecked(true);
    });

    const Unit1::MainMenu &menu = m_menu;
    wire(menu.Wybierajwgschematw1, m_snippets, &SnippetLibrary::Wybierajwgschematw1Click);
    wire(menu.Wybierajwggrup1, m_snippets, &SnippetLibrary::Wybierajwggrup1Click);
    wire(menu.Wstawwszystkiedoschematu1, m_schemas, &SchemaComposer::Wstawwszystkiedoschematu1Click);
    wire(menu.Wyczy1, m_schemas, &SchemaComposer::Wyczy1Click);
    wire(menu.Kopiuj2, m_format, &FormatActions::Kopiuj2Click);
    wire(menu.Pozwledytowa1, m_format, &FormatActions::Pozwledytowa1Click);
    wire(menu.Uprawnienia1, this, [this] { Rights::Uprawnienia1Click(UserId); });
    wire(menu.Pomoc1, this, &Help::Pomoc1Click)->setShortcut(QKeySequence::HelpContents); // F1
    wire(menu.OProgramie1, this, &About::OProgramie1Click);
    wire(menu.Zapiszjako1, m_files, &DocumentFiles::Zapiszjako1Click);
    wire(menu.Drukuj1, m_files, &DocumentFiles::Drukuj1Click);
    wire(menu.ZapiszjakoPDF1, m_files, &DocumentFiles::ZapiszjakoPDF1Click);

    wireSnippetCommands();
    SnippetCommands *commands = m_snippetCommands;
    wire(menu.Zapamitajjakonowy2, commands, &SnippetCommands::ZapamitajjakonowyWycinekClick);
    wire(menu.Utwrzautomatyczniezdokumentu1, commands, &SnippetCommands::Utwrzautomatyczniezdokumentu1Click);
    wire(menu.Zmie1, commands, &SnippetCommands::ZmienWycinekClick);
    wire(menu.Zmienazw1, commands, &SnippetCommands::ZmienazweWycinkaClick);
    wire(menu.Usu2, commands, &SnippetCommands::UsunWycinekClick);
    wire(menu.Usuwszystkie1, commands, &SnippetCommands::UsuwszystkieWycinkiClick);
    wire(menu.Znajdwycinek1, commands, &SnippetCommands::Znajdwycinek1Click);
    wire(menu.Znajdwycinekzeschematu1, commands, &SnippetCommands::Znajdwycinekzeschematu1Click);
    wire(menu.Szukajwtreci1, this, &TForm1::Szukajwtreci1Click);
    wireTemplateCommands();
    wireFields();
    wireWritingAids();
}

// The spelling check over the document and the copy kept for recovery.
void TForm1::wireWritingAids()
{
    m_spellingService = new SpellingService(mojeInstal::UserWordListFile(), mojeInstal::UserDataFolder(), this);
    m_spelling = new SpellingDecoration(m_editor, m_spellingService, this);
    m_format->setSpelling(m_spelling);
    m_menu.Sprawdzajpisowni1->setChecked(ProgramSettings::SpellingChecked());
    m_spelling->setEnabled(m_menu.Sprawdzajpisowni1->isChecked());
    wire(m_menu.Sprawdzajpisowni1, this, &TForm1::Sprawdzajpisowni1Click);

    m_recovery = new DocumentRecovery(m_editor, m_schemas, mojeInstal::UserDataFolder(), mojeInstal::RecoveryFolder(),
                                      this);
    m_recovery->setAllowEditing([format = m_format] { format->Pozwledytowa1Click(); });
    connect(m_files, &DocumentFiles::documentSaved, m_recovery, &DocumentRecovery::documentSaved);
    // The fields go with the copy as fields: their markers and values.
    m_recovery->setFieldsPane(m_fieldsPane);
    connect(m_recovery, &DocumentRecovery::note, this,
            [this](const QString &text) { statusBar()->showMessage(text, RecoveryNoteMilliseconds); });
}

void TForm1::Sprawdzajpisowni1Click(bool checked)
{
    m_spelling->setEnabled(checked);
    ProgramSettings::SetSpellingChecked(checked);
}

// The snippet commands change the composer's list and rebuild the document
// through the composer's own calls, which ask before edits are lost.
void TForm1::wireSnippetCommands()
{
    m_snippetCommands = new SnippetCommands(m_snippets, m_editor, this);
    SchemaComposer *composer = m_schemas;
    m_snippetCommands->setSchemaList(
        composer->LBSchem, [composer] { return composer->ConfirmRecompose(); },
        [composer] { composer->ComposeDocument(); });
    // The rights switch the item off at start; its state then closes every
    // way to the rename.
    m_snippetCommands->setRenameAllowed(Unit1::ItemEnabled(m_menu.Zmienazw1));
    ConnectCommand(m_snippets, &SnippetLibrary::renameRequested, m_snippetCommands,
                   &SnippetCommands::ZmienazweWycinkaClick);
}

TForm1::StartResult TForm1::FormCreate()
{
    // A start that does not come from the host touches nothing: no setting of
    // the database, no connection, no message.
    if (!LaunchCheck::IsLaunchAllowed(m_arguments))
        return endWithMessage(QString::fromUtf8(LaunchCheck::RefusedText));

    m_channel->setProgramNumber(messTes::HostProgramNumber);
    m_wheel = new WheelToArrows(this);
    qApp->installEventFilter(m_wheel);
    qApp->installEventFilter(new UserActivity(this)); // idle desks commit their reads
    connect(m_channel, &messTes::HostChannel::hostMessage, this, &TForm1::onHostMessage);
    m_channel->listen();

    UserId = LaunchCheck::UserIdFromArguments(m_arguments);

    try {
        if (!StartUp::ConnectToDatabase())
            return endWithMessage(StartUp::ConnectionFailureText());
    } catch (...) {
        // The client library or a connection file that cannot be read: there
        // is no database to work on, so the program ends after saying why.
        ReportCurrentException();
        return StartResult::Ended;
    }

    try {
        const std::optional<qint32> status = StartUp::ReadUserStatus(UserId);
        if (!status)
            return endWithMessage(QStringLiteral("Nie znaleziono użytkownika"));
        UserStatus = *status;
        // Recovery files are kept per database and user.
        m_recovery->Start(StartUp::RecoveryDatabaseName(), StartUp::ConnectionName(), UserId);

        const QScreen *screen = QGuiApplication::primaryScreen();
        setGeometry(Unit1::FitWindowToScreen(Unit1::DesignGeometry, screen->size()));

        // The commands are wired by now: the rights may only take some away.
        Rights::ApplyRights(Rights::GovernedItems(m_menu), UserStatus);

        // No snippet ranges yet; both selectors list every schema.
        m_schemas->ClearSnippetRanges();
        m_schemas->LoadSchemaList();
        // The date menu keeps the day of the start; the empty document gets
        // its start indents.
        m_dates->CaptionItems(QDateTime::currentDateTime(), QLocale::system());
        m_ruler->SetStartIndents();
        FontList::Fill(m_toolBar->fontList());
        openFieldValues();
        // A document the last run could not save is offered once the window
        // is up.
        QTimer::singleShot(0, m_recovery, [recovery = m_recovery] { RunCommand([recovery] { recovery->Offer(); }); });

        m_channel->NotifyHost(QLatin1String(messTes::HostNotifyMessage), messTes::StateStarted);
    } catch (...) {
        ReportCurrentException();
        return StartResult::Stopped;
    }
    return StartResult::Running;
}

TForm1::StartResult TForm1::endWithMessage(const QString &text)
{
    ShowPlainMessage(text);
    return StartResult::Ended;
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The layout has given the client area its size by now.
        Unit1::SetStartSizes(*centralWidget());
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A command waits for the server and holds its objects on the stack:
    // the window closes once it has ended.
    if (IsWaitingForServer()) {
        event->ignore();
        // The host's close (SIGTERM's too) stays the host's when it comes back.
        QTimer::singleShot(HostMessageRetryMs, this, [this, host = m_hostClosing] {
            if (host)
                hostClose();
            else
                close();
        });
        return;
    }
    // The user's own close asks before edits go; the host's never asks.
    if (!m_closed && !m_hostClosing && m_schemas->documentChanged()
        && !AskYesNo(QString::fromUtf8(CloseQuestion))) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

// Work left open by reads is committed here at the latest, and the host
// learns that the program is going.
void TForm1::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // The host's close keeps unsaved edits for the next start; the user's
    // own close has answered the question or had nothing to lose.
    if (m_hostClosing) {
        // Said while there is still someone to read it; SIGTERM has nobody.
        const QString failure = m_recovery->WriteNow();
        if (!failure.isEmpty() && !m_terminating)
            ShowError(failure);
    } else {
        m_recovery->Discard();
    }
    m_schemas->ClearSnippetRanges();
    try {
        StartUp::CommitIfActive();
    } catch (...) {
        ReportCurrentException();
    }
    m_channel->NotifyHost(QLatin1String(messTes::HostNotifyMessage), messTes::StateClosing);
}

// A host message that comes while a command waits for the server is
// handled once the wait is over, never dropped: closing or ending the
// program now would pull the waiting command's objects from under it.
void TForm1::onHostMessage(const QString &registeredName, quint32 wparam, quint32 lparam)
{
    if (IsWaitingForServer()) {
        QTimer::singleShot(HostMessageRetryMs, this,
                           [this, registeredName, wparam, lparam] { onHostMessage(registeredName, wparam, lparam); });
        return;
    }
    RunCommand([&] { WndProc(registeredName, wparam, lparam); });
}

void TForm1::WndProc(const QString &registeredName, quint32, quint32 lparam)
{
    const quint8 command = messTes::lowByte(lparam);
    if (registeredName == QLatin1String(messTes::HostMinimizeMessage)) {
        HostMinimized = command == 1;
        if (HostMinimized)
            showMinimized();
        else
            showNormal();
    } else if (registeredName == QLatin1String(messTes::HostCloseMessage)) {
        if (command == 0) {
            hostClose();
        } else {
            endAtOnce();
        }
    }
}

void TForm1::hostClose()
{
    m_hostClosing = true;
    close();
    m_hostClosing = false;
}

// The host may end the program without the close sequence: no commit here and
// no closing message; unsaved edits are still kept for recovery.
void TForm1::endAtOnce()
{
    if (!m_closed)
        m_recovery->WriteNow();
    m_closed = true;
    m_endApplication();
}

void TForm1::Terminate()
{
    m_terminating = true;
    // First, from the document in memory: a command waiting for the server
    // puts the close off, and the program may not live to see it.
    if (!m_closed)
        m_recovery->WriteNow();
    hostClose();
    m_endApplication();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Application1OnRestore();
}

// While the host holds the program minimised, nobody else may bring it back.
void TForm1::Application1OnRestore()
{
    if (HostMinimized && !(windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, &QWidget::showMinimized, Qt::QueuedConnection);
}
