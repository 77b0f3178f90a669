#include "app/DocumentRecovery.h"

#include "editor/RichEdit.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "store/SnippetRows.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <QAbstractItemModel>
#include <QDir>

DocumentRecovery::DocumentRecovery(RichEdit *editor, SchemaComposer *composer, const QString &folder,
                                   QObject *parent)
    : QObject(parent), m_editor(editor), m_composer(composer), m_files(folder)
{
    m_timer.setInterval(DefaultPeriod);
    connect(&m_timer, &QTimer::timeout, this, &DocumentRecovery::tick);
    // Text and formats alike; composing too, which documentChanged() tells apart.
    connect(m_editor, &QTextEdit::textChanged, this, &DocumentRecovery::edited);
    const QAbstractItemModel *list = m_composer->LBSchem->model();
    const auto listChanged = [this] { m_changedSinceWrite = true; };
    connect(list, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(list, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(list, &QAbstractItemModel::rowsMoved, this, listChanged);
    connect(list, &QAbstractItemModel::dataChanged, this, listChanged);
    connect(list, &QAbstractItemModel::modelReset, this, listChanged);
}

void DocumentRecovery::setFieldHooks(std::function<FieldValues()> values,
                                     std::function<void(const FieldValues &)> setValues)
{
    m_fieldValues = std::move(values);
    m_setFieldValues = std::move(setValues);
}

void DocumentRecovery::setPeriod(int milliseconds) { m_timer.setInterval(milliseconds); }

void DocumentRecovery::edited()
{
    m_unsaved = true;
    m_changedSinceWrite = true;
}

void DocumentRecovery::documentSaved()
{
    m_unsaved = false;
    if (m_state == State::Keeping)
        write(false);
}

bool DocumentRecovery::hasUnsavedEdits() const { return m_unsaved && m_composer->documentChanged(); }

void DocumentRecovery::Start(const QString &database, const QString &connection, const QString &user)
{
    m_database = database;
    m_connection = connection;
    m_user = user;
    if (!m_files.claim(database, user)) {
        qWarning("recovery: no free place in %s", qPrintable(QDir::toNativeSeparators(m_files.oldFolder())));
        return;
    }
    m_files.pruneOld(QDateTime::currentDateTime());
    m_state = State::Offering;
}

QString DocumentRecovery::QuestionText(const RecoveryRecord &record)
{
    const QString when = record.written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString schema = record.schemaTitle.isEmpty() ? QStringLiteral("bez schematu")
                                                        : QStringLiteral("schemat ") + record.schemaTitle;
    return QString::fromUtf8(QuestionPattern).arg(when + QStringLiteral(", ") + schema);
}

void DocumentRecovery::Offer()
{
    if (m_state != State::Offering)
        return;
    const std::optional<RecoveryRecord> found = m_files.read();
    if (!found) {
        m_files.remove(); // a description without its document, or another's
        keep();
        return;
    }
    const bool yes = AskYesNo(QuestionText(*found));
    // Closed or ended while asking: the files wait for the next start.
    if (m_abandoned)
        return;
    keep();
    if (!yes) {
        m_files.moveToOld(QDateTime::currentDateTime());
        return;
    }
    try {
        restore(*found);
    } catch (const RichEditError &e) {
        // Kept in "stare" for whoever can read it.
        m_files.moveToOld(QDateTime::currentDateTime());
        ShowError(e.text());
    }
}

void DocumentRecovery::keep()
{
    m_state = State::Keeping;
    m_timer.start();
}

// The document first: it is what the user would lose. The list takes the
// titles the snippets have now and leaves out the ones deleted meanwhile.
void DocumentRecovery::restore(const RecoveryRecord &record)
{
    m_editor->loadRtf(record.rtf);
    m_editor->setModified(true);
    m_unsaved = true;
    if (record.editable && m_allowEditing)
        m_allowEditing();
    else
        m_editor->setReadOnly(true);

    m_composer->ClearSnippetRanges();
    m_composer->setListOrigin({record.schemaKey, record.schemaTitle, record.listFingerprint});
    if (!record.schemaKey.isEmpty())
        m_composer->CBSchem->SelectKey(record.schemaKey);
    if (m_setFieldValues && !record.fields.isEmpty())
        m_setFieldValues(record.fields);
    const QHash<QString, QString> titles = SnippetTitlesOf(KeysOf(record.entries));
    KeyedEntries entries;
    for (const KeyedEntry &entry : record.entries)
        if (titles.contains(entry.key))
            entries.append({titles.value(entry.key), entry.key});
    m_composer->LBSchem->setEntries(entries, -1);
}

RecoveryRecord DocumentRecovery::currentRecord() const
{
    RecoveryRecord record;
    record.database = m_database;
    record.connection = m_connection;
    record.user = m_user;
    const SchemaComposer::ListOrigin origin = m_composer->listOrigin();
    record.schemaKey = origin.key;
    record.schemaTitle = origin.title;
    record.listFingerprint = origin.fingerprint;
    record.entries = m_composer->LBSchem->entries();
    record.editable = !m_editor->isReadOnly();
    if (m_fieldValues)
        record.fields = m_fieldValues();
    return record;
}

void DocumentRecovery::tick() { write(true); }

void DocumentRecovery::WriteNow()
{
    if (m_state == State::Offering)
        m_abandoned = true;
    if (m_state == State::Keeping)
        write(false);
}

void DocumentRecovery::Discard()
{
    if (m_state == State::Offering)
        m_abandoned = true;
    if (m_state != State::Keeping)
        return;
    m_timer.stop();
    m_state = State::Idle;
    m_files.remove();
}

// The files always hold the present document, or nothing when it has no
// unsaved edits. A failure is told once a run (a full disk would otherwise
// say so every minute); on the way out there is nobody to tell.
bool DocumentRecovery::write(bool reportFailure)
{
    if (!hasUnsavedEdits()) {
        m_files.remove();
        m_writtenDescription.clear();
        return true;
    }
    RecoveryRecord record = currentRecord();
    const QByteArray description = record.description();
    if (!m_changedSinceWrite && description == m_writtenDescription && m_files.exists())
        return true;
    record.rtf = m_editor->toRtf();
    record.written = QDateTime::currentDateTime();
    const QString error = m_files.write(record);
    if (!error.isEmpty()) {
        const QString text = QStringLiteral("Nie można zapisać kopii dokumentu do odzysku w „%1”.\n%2")
                                 .arg(QDir::toNativeSeparators(m_files.documentFile()), error);
        if (reportFailure && !m_failureShown) {
            m_failureShown = true;
            ShowError(text);
        } else {
            qWarning("%s", qPrintable(text));
        }
        return false;
    }
    m_changedSinceWrite = false;
    m_writtenDescription = description;
    return true;
}
