#pragma once
// Nothing lost: while the document holds edits that are not saved to a file
// (values typed into its fields count), it is written to the recovery
// folder every minute, and when the host closes or ends the program or the
// system asks it to stop (SIGTERM); a crash loses at most the last minute.
// "Zapisz jako ..." and the user's own close (the question answered, or
// nothing to lose) remove it.
//
// The fields stay fields: a place that shows a value is written as its
// marker and the values go with the description, so the restored document
// is scanned and filled again, and the pane lists every field with its
// value, filling each of its places.
//
// At the next start for the same database and user the program asks
// whether to bring the document back: Yes restores the document, the schema
// list with where it came from, the editing state and the fields' values;
// No moves the files to "stare", where they are kept for 30 days. The
// document is read on a thread of its own, the window answering meanwhile.
// A description that cannot be read still gives the text back, as a
// document of no schema, with a note saying what was lost.
//
// A recovery folder that cannot be written is said once in the status bar
// (note()) and again at the host's close (WriteNow's answer).
//
// Recovery knows the document, the composer and the file commands; the
// window gives it how editing is switched on and the fields' pane.

#include "app/RecoveryFiles.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class FieldsPane;
class QTextDocument;
class QThread;
class RichEdit;
class SchemaComposer;

class DocumentRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPeriod = 60 * 1000; // milliseconds

    static constexpr const char *QuestionPattern =
        "Znaleziono dokument niezapisany podczas ostatniej pracy (%1). Przywrócić go?";
    // Before the reason a copy cannot be written.
    static constexpr const char *FailurePrefix = "Nie można zapisać kopii do odzysku: ";

    // base: the user's data folder, above folder, the recovery folder.
    DocumentRecovery(RichEdit *editor, SchemaComposer *composer, const QString &base, const QString &folder,
                     QObject *parent = nullptr);
    ~DocumentRecovery() override;

    // How "Pozwól edytować" is done, for a document restored while editable.
    void setAllowEditing(std::function<void()> allowEditing) { m_allowEditing = std::move(allowEditing); }
    // The pane of the document's fields: its values go with the copy and
    // come back with it, and a value typed there is an edit.
    void setFieldsPane(FieldsPane *pane);
    // How often the document is written; DefaultPeriod unless a test says.
    void setPeriod(int milliseconds);

    // Begins for this database (its identity), connection and user: takes
    // the files' slot and clears out old declined documents. The offer and
    // the periodic writes follow with Offer().
    void Start(const QString &database, const QString &connection, const QString &user);
    // Asks about a document the last run left, restores it on Yes, moves it
    // to "stare" on No; then starts the periodic writes. A close or end that
    // comes while the question is open, or while the document is read,
    // leaves the files as they are.
    void Offer();

    // Writes the document when it has unsaved edits (or removes an older
    // copy when it has none): the host's close and end, SIGTERM. Returns
    // the empty text, or the failure as the user is told it.
    QString WriteNow();
    // The user closed the program, over the question or with nothing to lose.
    void Discard();

    // The document holds edits that are not in a file.
    bool hasUnsavedEdits() const;
    const RecoveryFiles &files() const { return m_files; }

    // "<yyyy-MM-dd HH:mm>, schemat <tytuł>" in the question, and a warning
    // when the document is larger than a blob may be.
    static QString QuestionText(const FoundRecovery &found);

signals:
    // A line for the status bar.
    void note(const QString &text);

public slots:
    // The document went to a file ("Zapisz jako ...").
    void documentSaved();

private:
    void edited();
    void valuesTyped();
    void keep();
    void tick();
    QString write();
    void reportFailure(const QString &reason);
    RecoveryRecord currentRecord() const;
    QByteArray documentRtf() const;
    bool restore(const FoundRecovery &found);
    std::unique_ptr<QTextDocument> readDocument(const FoundRecovery &found);

    RichEdit *m_editor;
    SchemaComposer *m_composer;
    FieldsPane *m_pane = nullptr;
    RecoveryFiles m_files;
    QTimer m_timer;
    std::function<void()> m_allowEditing;
    QString m_database;
    QString m_connection;
    QString m_user;
    enum class State { Idle, Offering, Restoring, Keeping } m_state = State::Idle;
    bool m_unsaved = false;        // edited since the last "Zapisz jako ..."
    bool m_valuesTyped = false;    // a field filled by the user since the document came
    bool m_changedSinceWrite = false;
    QByteArray m_writtenDescription;
    bool m_failureShown = false;
    bool m_abandoned = false;      // the program closed while the offer was open
    std::unique_ptr<QThread> m_reader;
};
