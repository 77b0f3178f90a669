#pragma once
// Nothing lost: while the document holds edits that are not saved to a file,
// it is written to the recovery folder every minute, and when the host closes
// or ends the program or the system asks it to stop (SIGTERM); a crash loses
// at most the last minute. "Zapisz jako ..." and the user's own close (the
// question answered, or nothing to lose) remove it.
//
// At the next start for the same database and user the program asks
// whether to bring the document back: Yes restores the document, the schema
// list with where it came from, the editing state and the fields' values;
// No moves the files to "stare", where they are kept for 30 days.
//
// Recovery knows the document, the composer and the file commands; the
// window gives it how editing is switched on and, through setFieldHooks, the
// values of the document's fields.

#include "app/RecoveryFiles.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <functional>

class RichEdit;
class SchemaComposer;

class DocumentRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPeriod = 60 * 1000; // milliseconds

    static constexpr const char *QuestionPattern =
        "Znaleziono dokument niezapisany podczas ostatniej pracy (%1). Przywrócić go?";

    DocumentRecovery(RichEdit *editor, SchemaComposer *composer, const QString &folder, QObject *parent = nullptr);

    // How "Pozwól edytować" is done, for a document restored while editable.
    void setAllowEditing(std::function<void()> allowEditing) { m_allowEditing = std::move(allowEditing); }
    // The values of the document's fields, read when the document is written
    // and given back when it is restored. Either may be empty.
    using FieldValues = QMap<QString, QString>;
    void setFieldHooks(std::function<FieldValues()> values, std::function<void(const FieldValues &)> setValues);
    // How often the document is written; DefaultPeriod unless a test says.
    void setPeriod(int milliseconds);

    // Begins for this database (its identity), connection and user: takes
    // the files' slot and clears out old declined documents. The offer and
    // the periodic writes follow with Offer().
    void Start(const QString &database, const QString &connection, const QString &user);
    // Asks about a document the last run left, restores it on Yes, moves it
    // to "stare" on No; then starts the periodic writes. A close or end that
    // comes while the question is open leaves the files as they are.
    void Offer();

    // Writes the document when it has unsaved edits (or removes an older
    // copy when it has none): the host's close and end, SIGTERM.
    void WriteNow();
    // The user closed the program, over the question or with nothing to lose.
    void Discard();

    // The document holds edits that are not in a file.
    bool hasUnsavedEdits() const;
    const RecoveryFiles &files() const { return m_files; }

    // "<yyyy-MM-dd HH:mm>, schemat <tytuł>" in the question.
    static QString QuestionText(const RecoveryRecord &record);

public slots:
    // The document went to a file ("Zapisz jako ...").
    void documentSaved();

private:
    void edited();
    void keep();
    void tick();
    bool write(bool reportFailure);
    RecoveryRecord currentRecord() const;
    void restore(const RecoveryRecord &record);

    RichEdit *m_editor;
    SchemaComposer *m_composer;
    RecoveryFiles m_files;
    QTimer m_timer;
    std::function<void()> m_allowEditing;
    std::function<FieldValues()> m_fieldValues;
    std::function<void(const FieldValues &)> m_setFieldValues;
    QString m_database;
    QString m_connection;
    QString m_user;
    enum class State { Idle, Offering, Keeping } m_state = State::Idle;
    bool m_unsaved = false;        // edited since the last "Zapisz jako ..."
    bool m_changedSinceWrite = false;
    QByteArray m_writtenDescription;
    bool m_failureShown = false;
    bool m_abandoned = false;      // the program closed while the offer was open
};
