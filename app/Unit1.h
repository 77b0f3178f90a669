#pragma once
// The main window: builds the menus, the left panel with the snippet and
// schema columns, the editor area, and runs the program's start and close.
// The commands themselves live with the rooms that own their controls.

#include "app/MainMenu.h"
#include "ui/CommandRunner.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class ContentSearchWindow;
class DateCommands;
class DocumentFiles;
class FieldsPane;
class DocumentRecovery;
class FormatActions;
class FormatToolBar;
class QSplitter;
class RichEdit;
class Ruler;
class SchemaCommands;
class SchemaComposer;
class SchemaGroups;
class SnippetCommands;
class SnippetGroups;
class SnippetLibrary;
class SpellingDecoration;
class SpellingService;
class TFormGrupySchem;
class WheelToArrows;

namespace messTes {
class HostChannel;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *Caption = "Norvex     Vellumar   2.2.2.2";
    // Asked when the user closes the window over a changed document.
    static constexpr const char *CloseQuestion = "Dokument został zmieniony. Zamknąć program i utracić zmiany?";

    // How the start-up sequence ended: the program runs; it ended with a
    // message (the caller leaves with a failure code); or a step failed after
    // the connection, so the window opens without the later steps.
    enum class StartResult { Running, Ended, Stopped };

    // channel: where host messages travel (not owned).
    TForm1(const QStringList &arguments, messTes::HostChannel *channel, QWidget *parent = nullptr);
    ~TForm1() override;

    StartResult FormCreate();

    // How "end at once" stops the program; by default the event loop ends.
    void setEndApplication(std::function<void()> end) { m_endApplication = std::move(end); }

    QString UserId;
    qint32 UserStatus = 0;
    bool HostMinimized = false;

    SnippetLibrary *snippets() const { return m_snippets; }
    SchemaComposer *schemas() const { return m_schemas; }
    SnippetCommands *snippetCommands() const { return m_snippetCommands; }
    FormatToolBar *TBREdit() const { return m_toolBar; }
    FormatActions *formatActions() const { return m_format; }
    RichEdit *REdit() const { return m_editor; }
    Ruler *Panel6() const { return m_ruler; }
    DocumentFiles *documentFiles() const { return m_files; }
    DateCommands *dateCommands() const { return m_dates; }
    SchemaCommands *schemaCommands() const { return m_schemaCommands; }
    SchemaGroups *schemaGroups() const { return m_schemaGroups; }
    SnippetGroups *snippetGroups() const { return m_snippetGroups; }
    // The search in the snippets' text; nullptr until it is first opened.
    ContentSearchWindow *contentSearch() const { return m_contentSearch; }
    FieldsPane *fieldsPane() const { return m_fieldsPane; }
    SpellingDecoration *spelling() const { return m_spelling; }
    DocumentRecovery *recovery() const { return m_recovery; }
    const Unit1::MainMenu &menu() const { return m_menu; }
    // The schema-group chooser made at program start (not owned).
    void setSchemaGroupChooser(TFormGrupySchem *chooser);

public slots:
    // SIGTERM: closes as the host's close does (the document is kept for
    // recovery, nothing is asked), then ends the event loop, a dialog's too.
    void Terminate();
    // "Dokument" > "Sprawdzaj pisownię": on or off, and remembered.
    void Sprawdzajpisowni1Click(bool checked);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

public slots:
    // "Szukaj w treści ...": opens the search window, made on first use.
    void Szukajwtreci1Click();

private slots:
    void WndProc(const QString &registeredName, quint32 wparam, quint32 lparam);
    void onHostMessage(const QString &registeredName, quint32 wparam, quint32 lparam);

private:
    void buildWindow();
    void wireCommands();
    void wireSnippetCommands();
    void wireTemplateCommands();
    void wireFields();
    // The values file of this database, once connected.
    void openFieldValues();
    void wireWritingAids();
    // Joins the menu item to its command through the command runner and
    // enables it; returns the item.
    template <class Receiver, class Slot>
    QAction *wire(QAction *item, Receiver *receiver, Slot slot)
    {
        ConnectCommand(item, &QAction::triggered, receiver, slot);
        item->setEnabled(true);
        return item;
    }
    StartResult endWithMessage(const QString &text);
    void FormClose();
    void endAtOnce();
    void hostClose();
    void Application1OnRestore();

    Unit1::MainMenu m_menu;
    QStringList m_arguments;
    messTes::HostChannel *m_channel;
    std::function<void()> m_endApplication;
    WheelToArrows *m_wheel = nullptr;
    SnippetLibrary *m_snippets = nullptr;
    SchemaComposer *m_schemas = nullptr;
    SnippetCommands *m_snippetCommands = nullptr;
    FormatToolBar *m_toolBar = nullptr;
    FormatActions *m_format = nullptr;
    RichEdit *m_editor = nullptr;
    Ruler *m_ruler = nullptr;
    DocumentFiles *m_files = nullptr;
    DateCommands *m_dates = nullptr;
    SchemaCommands *m_schemaCommands = nullptr;
    SchemaGroups *m_schemaGroups = nullptr;
    SnippetGroups *m_snippetGroups = nullptr;
    ContentSearchWindow *m_contentSearch = nullptr;
    FieldsPane *m_fieldsPane = nullptr;
    SpellingService *m_spellingService = nullptr;
    SpellingDecoration *m_spelling = nullptr;
    DocumentRecovery *m_recovery = nullptr;
    bool m_closed = false;
    bool m_hostClosing = false;
    bool m_terminating = false; // SIGTERM: nobody is there to answer a box
    bool m_shownOnce = false;
};
