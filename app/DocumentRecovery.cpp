#include "app/DocumentRecovery.h"

#include "editor/DocumentFields.h"
#include "editor/FieldsPane.h"
#include "editor/RichEdit.h"
#include "editor/rtf/RtfWriter.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "store/SnippetRows.h"
#include "store/StoreLimits.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QEventLoop>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <mutex>

namespace {

constexpr int PollMilliseconds = 20;

// A copy of the document in which every place that shows a value shows its
// marker again, written as RTF; the document itself is not touched.
QByteArray rtfWithMarkers(const QTextDocument &document, const QList<DocumentFields::FilledPlace> &places)
{
    if (places.isEmpty())
        return rtf::writeRtf(document);
    const std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setUndoRedoEnabled(false);
    QTextCursor cursor(copy.get());
    cursor.beginEditBlock();
    // From the end, so that the places before keep their positions.
    for (auto place = places.crbegin(); place != places.crend(); ++place) {
        cursor.setPosition(place->position);
        cursor.setPosition(place->position + place->length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        for (const auto &[text, format] : place->marker)
            cursor.insertText(text, format);
    }
    cursor.endEditBlock();
    return rtf::writeRtf(*copy);
}

QString megabytes(qint64 bytes) { return QString::number((bytes + 512 * 1024) / (1024 * 1024)); }

// The document read on another thread: what the reader hands over.
struct DocumentRead {
    std::mutex mutex;
    bool done = false;
    bool abandoned = false; // nobody waits for it: the reader deletes what it read
    std::unique_ptr<QTextDocument> document;
    QString failure;
};

} // namespace

DocumentRecovery::DocumentRecovery(RichEdit *editor, SchemaComposer *composer, const QString &base,
                                   const QString &folder, QObject *parent)
    : QObject(parent), m_editor(editor), m_composer(composer), m_files(base, folder)
{
    m_timer.setInterval(DefaultPeriod);
    connect(&m_timer, &QTimer::timeout, this, &DocumentRecovery::tick);
    // Text and formats alike; composing too, which documentChanged() tells apart.
    connect(m_editor, &QTextEdit::textChanged, this, &DocumentRecovery::edited);
    // A new composition or file: the values typed belonged to the one before.
    connect(m_editor, &RichEdit::documentReplaced, this, [this] { m_valuesTyped = false; });
    const QAbstractItemModel *list = m_composer->LBSchem->model();
    const auto listChanged = [this] { m_changedSinceWrite = true; };
    connect(list, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(list, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(list, &QAbstractItemModel::rowsMoved, this, listChanged);
    connect(list, &QAbstractItemModel::dataChanged, this, listChanged);
    connect(list, &QAbstractItemModel::modelReset, this, listChanged);
}

// A document abandoned while it was read is still being read: the reader
// ends before its recovery does.
DocumentRecovery::~DocumentRecovery()
{
    if (m_reader)
        m_reader->wait();
}

void DocumentRecovery::setFieldsPane(FieldsPane *pane)
{
    m_pane = pane;
    // Filling keeps the editor's signals back: the pane says it.
    connect(pane, &FieldsPane::valuesChanged, this, &DocumentRecovery::valuesTyped);
}

void DocumentRecovery::setPeriod(int milliseconds) { m_timer.setInterval(milliseconds); }

void DocumentRecovery::edited()
{
    m_unsaved = true;
    m_changedSinceWrite = true;
}

void DocumentRecovery::valuesTyped()
{
    m_valuesTyped = true;
    edited();
}

void DocumentRecovery::documentSaved()
{
    m_unsaved = false;
    m_valuesTyped = false;
    if (m_state == State::Keeping)
        write();
}

bool DocumentRecovery::hasUnsavedEdits() const
{
    return m_unsaved && (m_composer->documentChanged() || (m_valuesTyped && m_editor->textLength() > 0));
}

void DocumentRecovery::Start(const QString &database, const QString &connection, const QString &user)
{
    m_database = database;
    m_connection = connection;
    m_user = user;
    const QString problem = m_files.claim(database, user);
    if (!problem.isEmpty())
        reportFailure(problem);
    else if (!m_files.skipped().isEmpty())
        emit note(QStringLiteral("Pominięto w kopiach do odzysku: ") + m_files.skipped());
    m_files.pruneOld(QDateTime::currentDateTime());
    m_state = State::Offering;
}

QString DocumentRecovery::QuestionText(const FoundRecovery &found)
{
    const RecoveryRecord &record = found.record;
    const QString when = record.written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString schema = record.schemaTitle.isEmpty() ? QStringLiteral("bez schematu")
                                                        : QStringLiteral("schemat ") + record.schemaTitle;
    QString text = QString::fromUtf8(QuestionPattern).arg(when + QStringLiteral(", ") + schema);
    const qint64 ceiling = CurrentStoreLimits().blobCeilingBytes;
    if (found.documentSize > ceiling)
        text += QStringLiteral("\n\nUwaga: kopia ma %1 MB, więcej niż %2 MB dopuszczane dla tekstu z bazy; "
                               "jej wczytanie potrwa i zajmie dużo pamięci.")
                    .arg(megabytes(found.documentSize), megabytes(ceiling));
    return text;
}

void DocumentRecovery::Offer()
{
    if (m_state != State::Offering)
        return;
    const std::optional<FoundRecovery> found = m_files.find();
    if (!found) {
        keep();
        return;
    }
    const bool yes = AskYesNo(QuestionText(*found));
    // Closed or ended while asking: the files wait for the next start.
    if (m_abandoned)
        return;
    if (!yes) {
        keep();
        m_files.moveToOld(QDateTime::currentDateTime());
        return;
    }
    m_state = State::Restoring;
    bool restored = false;
    try {
        restored = restore(*found);
    } catch (const RichEditError &e) {
        if (m_abandoned)
            return;
        keep();
        // Kept in "stare" for whoever can read it.
        const QString kept = m_files.moveToOld(QDateTime::currentDateTime());
        ShowError(kept.isEmpty() ? e.text()
                                 : e.text() + QStringLiteral("\nKopię zachowano w pliku „%1”.").arg(QDir::toNativeSeparators(kept)));
        return;
    }
    if (m_abandoned)
        return;
    keep();
    if (!restored) {
        const QString kept = m_files.moveToOld(QDateTime::currentDateTime());
        emit note(QStringLiteral("Przerwano wczytywanie kopii dokumentu; zachowano ją w pliku „%1”.")
                      .arg(QDir::toNativeSeparators(kept.isEmpty() ? m_files.documentFile() : kept)));
    }
}

void DocumentRecovery::keep()
{
    m_state = State::Keeping;
    m_timer.start();
}

// Read on a thread of its own into a document set up like the editor's,
// with the window answering meanwhile (a large copy takes seconds). Nothing
// when the user stopped it or the program closed; throws RichEditError when
// it cannot be read.
std::unique_ptr<QTextDocument> DocumentRecovery::readDocument(const FoundRecovery &found)
{
    auto state = std::make_shared<DocumentRead>();
    std::unique_ptr<QTextDocument> blank = m_editor->blankDocument();
    QThread *home = thread();
    m_reader.reset(QThread::create([state, document = blank.get(), home, path = m_files.documentFile()] {
        std::unique_ptr<QTextDocument> read(document);
        QString failure;
        try {
            const QByteArray bytes = RecoveryFiles::ReadDocument(path, &failure);
            if (failure.isEmpty()) {
                QTextCursor cursor(read.get());
                RichEdit::insertBytes(bytes, cursor);
            }
        } catch (const RichEditError &e) {
            failure = e.text();
        }
        std::lock_guard lock(state->mutex);
        state->done = true;
        if (state->abandoned)
            return; // deleted here, where it lives
        read->moveToThread(home);
        state->document = std::move(read);
        state->failure = failure;
    }));
    blank->moveToThread(m_reader.get());
    blank.release(); // the reader's now
    m_reader->start();

    const std::unique_ptr<ProgressBox> box = StartProgress(0);
    const QString text = QStringLiteral("Wczytywanie kopii dokumentu (%1 MB) …").arg(megabytes(found.documentSize));
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMilliseconds);
    bool stopped = false;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        {
            std::lock_guard lock(state->mutex);
            if (state->done) {
                loop.quit();
                return;
            }
        }
        if (m_abandoned || !box->step(0, text)) {
            stopped = true;
            loop.quit();
        }
    });
    poll.start();
    // Before the box is up the window repaints but takes no input.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    {
        std::lock_guard lock(state->mutex);
        if (!state->done) { // stopped: the reader goes on alone and throws its work away
            state->abandoned = true;
            return nullptr;
        }
    }
    m_reader->wait();
    if (!state->failure.isEmpty())
        throw RichEditError(QStringLiteral("Nie można odczytać kopii dokumentu.\n") + state->failure);
    if (stopped)
        return nullptr;
    return std::move(state->document);
}

// The document first: it is what the user would lose. The list takes the
// titles the snippets have now and leaves out the ones deleted meanwhile.
// The fields are found again in the document, which holds their markers,
// and get the values they had.
bool DocumentRecovery::restore(const FoundRecovery &found)
{
    std::unique_ptr<QTextDocument> document = readDocument(found);
    if (!document || m_abandoned)
        return false;
    const RecoveryRecord &record = found.record;
    m_editor->showDocument(std::move(document));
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
    if (m_pane) {
        m_pane->documentComposed(record.schemaKey);
        QVariantMap values;
        for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it)
            values.insert(it.key(), it.value());
        m_pane->setValues(values);
    }
    KeyedEntries entries;
    if (!record.entries.isEmpty()) {
        const QHash<QString, QString> titles = SnippetTitlesOf(KeysOf(record.entries));
        for (const KeyedEntry &entry : record.entries)
            if (titles.contains(entry.key))
                entries.append({titles.value(entry.key), entry.key});
    }
    m_composer->LBSchem->setEntries(entries, -1);

    if (!found.descriptionProblem.isEmpty()) {
        QString text = QStringLiteral("Przywrócono sam tekst dokumentu, bez schematu i wartości pól: %1.")
                           .arg(found.descriptionProblem);
        if (!found.movedDescription.isEmpty())
            text += QStringLiteral(" Opis kopii przeniesiono do „%1”.").arg(QDir::toNativeSeparators(found.movedDescription));
        emit note(text);
    }
    return true;
}

QByteArray DocumentRecovery::documentRtf() const
{
    return rtfWithMarkers(*m_editor->document(),
                          m_pane ? m_pane->documentFields().filledPlaces() : QList<DocumentFields::FilledPlace>());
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
    if (m_pane) {
        const QVariantMap values = m_pane->values();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            record.fields.insert(it.key(), it.value().toString());
    }
    return record;
}

void DocumentRecovery::tick()
{
    const QString failure = write();
    if (!failure.isEmpty())
        reportFailure(failure);
}

QString DocumentRecovery::WriteNow()
{
    if (m_state == State::Offering || m_state == State::Restoring)
        m_abandoned = true;
    if (m_state != State::Keeping)
        return {};
    const QString failure = write();
    if (failure.isEmpty())
        return {};
    const QString text = QString::fromUtf8(FailurePrefix) + failure;
    qWarning("%s", qPrintable(text));
    return text;
}

void DocumentRecovery::Discard()
{
    if (m_state == State::Offering || m_state == State::Restoring)
        m_abandoned = true;
    if (m_state != State::Keeping)
        return;
    m_timer.stop();
    m_state = State::Idle;
    m_files.remove();
}

// Told once a run in the status bar: a full disk would otherwise say so
// every minute.
void DocumentRecovery::reportFailure(const QString &reason)
{
    const QString text = QString::fromUtf8(FailurePrefix) + reason;
    qWarning("%s", qPrintable(text));
    if (m_failureShown)
        return;
    m_failureShown = true;
    emit note(text);
}

// The files always hold the present document, or nothing when it has no
// unsaved edits. Returns the reason of a failure.
QString DocumentRecovery::write()
{
    if (!hasUnsavedEdits()) {
        m_files.remove();
        m_writtenDescription.clear();
        return {};
    }
    RecoveryRecord record = currentRecord();
    const QByteArray description = record.description();
    if (!m_changedSinceWrite && description == m_writtenDescription && m_files.exists())
        return {};
    record.rtf = documentRtf();
    record.written = QDateTime::currentDateTime();
    const QString failure = m_files.write(record);
    if (!failure.isEmpty())
        return failure;
    m_changedSinceWrite = false;
    m_writtenDescription = description;
    return {};
}
