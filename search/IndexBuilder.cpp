/*
 * Keeps a Xapian index in step with the snippet catalogue read from the database. refresh runs one
 * pass: it rebuilds the index when Xapian reports damage, and turns any other failure into an
 * outcome and reason for finished. pass opens the writer if none is held, compares the catalogue
 * with the key and version pairs the index holds, deletes removed keys and passes added and
 * changed keys to indexSnippets. That method reads stored texts in batches limited by key count
 * and bytes, turns each into plain text in snippetOf, and replaces or deletes each document. It
 * checks the stop flag between batches and between snippets, and commits about once a second. The
 * writer, the word forms and the last commit and progress times are member state shared by these
 * calls.
 */
#include "search/SnippetDocument.h" // Xapian first

#include "search/IndexBuilder.h"
#include "lang/PolishDictionary.h"
#include "search/SearchWords.h"
#include "search/SnippetPlainText.h"
#include "store/Compression.h"
#include "store/FbSession.h"
#include "store/SnippetCatalog.h"
#include "store/StoreLimits.h"

#include <QDateTime>
#include <QHash>

#include <optional>

namespace search {

namespace {

// A batch of rich texts read with one statement: few enough keys for a short
// statement, few enough bytes for little memory (each one is unpacked alone).
constexpr int BatchKeys = 50;
// A batch closes before a text that would push its summed stored size past this limit. The first
// text of a batch is always taken, so a text larger than 4 MiB (but within the blob ceiling) forms
// a batch of its own.
constexpr qint64 BatchBytes = 4 * 1024 * 1024;
// Readers see the results so far this often.
constexpr qint64 CommitEveryMs = 1000;
// Throttles progress to at most about ten signals a second.
constexpr qint64 ProgressEveryMs = 100;

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

bool needsReading(const CatalogRow &row)
{
    // A negative size means the snippet is stored without text. Only texts within the ceiling are
    // fetched, and the ceiling is read anew on each call.
    return row.storedBytes >= 0 && row.storedBytes <= CurrentStoreLimits().blobCeilingBytes;
}

void leaveTextOut(IndexedSnippet &snippet, const QString &why)
{
    qWarning("search index: the text of snippet %s (%s) is indexed by its title alone: %s",
             qPrintable(snippet.key), qPrintable(snippet.title), qPrintable(why));
    snippet.text.clear();
    snippet.textLeftOut = true;
}

// The snippet as it is indexed; nothing when it went from the database
// after the catalogue was read.
std::optional<IndexedSnippet> snippetOf(const CatalogRow &row, const QHash<QString, StoredSnippetText> &texts)
{
    // Starts with empty text and textLeftOut false; the title is indexed in every case that
    // returns a snippet.
    IndexedSnippet snippet{row.key, row.title, row.schemaKey, row.groupKey, row.recordVersion, {}, false};
    if (row.storedBytes < 0)
        return snippet; // stored without text
    if (!needsReading(row)) {
        leaveTextOut(snippet, QStringLiteral("stored larger than the blob ceiling"));
        return snippet;
    }
    const auto found = texts.constFind(row.key);
    // The key was to be read, but no text came back: the snippet is gone, and the caller deletes
    // its document.
    if (found == texts.constEnd())
        return std::nullopt;
    if (found->oversized) {
        leaveTextOut(snippet, QStringLiteral("stored larger than the blob ceiling"));
        return snippet;
    }
    if (!found->failure.isEmpty()) {
        leaveTextOut(snippet, found->failure);
        return snippet;
    }
    // A copy, because texts is const and InflateStream unpacks in place; a StoreError from it
    // leaves the text out rather than ending the pass.
    QByteArray content = found->stored;
    try {
        InflateStream(content);
    } catch (const StoreError &error) {
        leaveTextOut(snippet, error.text());
        return snippet;
    }
    const std::optional<QString> text = SnippetPlainText(content);
    if (!text)
        leaveTextOut(snippet, QStringLiteral("no text can be read from it"));
    else
        snippet.text = *text;
    return snippet;
}

} // namespace

SnippetCatalog HeldCatalog(const Xapian::Database &index)
{
    QList<CatalogRow> rows;
    // Reserves the document count. A value that does not parse leaves its row out of the result.
    rows.reserve(qsizetype(index.get_doccount()));
    for (auto v = index.valuestream_begin(VersionSlot); v != index.valuestream_end(VersionSlot); ++v) {
        CatalogRow row;
        if (ParseVersionValue(*v, row.key, row.recordVersion))
            rows.append(row);
    }
    return SnippetCatalog(std::move(rows));
}

IndexBuilder::IndexBuilder(IndexFolder folder, std::unique_ptr<fb::Session> session, const std::atomic<bool> &stop)
    : m_folder(std::move(folder)), m_session(std::move(session)), m_stop(stop)
{
}

IndexBuilder::~IndexBuilder() = default;

void IndexBuilder::refresh()
{
    Outcome outcome = Outcome::Failed;
    QString reason;
    try {
        // The inner handler catches only DatabaseError from the first pass. Failures of the
        // rebuild, or of its second pass, reach the outer handlers and end as Failed with a
        // reason.
        try {
            outcome = pass(reason);
        } catch (const Xapian::DatabaseError &error) {
            // Damage found while working: the index is built again.
            qWarning("search index in %s is damaged (%s); building it again", qPrintable(m_folder.folder()),
                     error.get_description().c_str());
            // startAgain overwrites the index, so after Ready the pass finds it empty and indexes
            // the whole library.
            switch (m_folder.startAgain(m_writer, &reason)) {
            case IndexFolder::Opened::Busy: outcome = Outcome::Busy; break;
            case IndexFolder::Opened::Refused: outcome = Outcome::Refused; break;
            case IndexFolder::Opened::Ready: outcome = pass(reason); break;
            }
        }
    } catch (const StoreError &error) {
        reason = error.text();
    } catch (const Xapian::Error &error) {
        reason = QString::fromStdString(error.get_description());
    }
    // Busy and Stopped are expected and are not logged.
    if (outcome == Outcome::Failed || outcome == Outcome::Refused)
        qWarning("search index: %s", qPrintable(reason));
    // The write lock goes with the writer: another copy may write meanwhile.
    m_writer.reset();
    emit finished(outcome, reason);
}

IndexBuilder::Outcome IndexBuilder::pass(QString &reason)
{
    if (!m_writer) {
        switch (m_folder.openForWriting(m_writer, &reason)) {
        case IndexFolder::Opened::Busy: return Outcome::Busy;
        case IndexFolder::Opened::Refused: return Outcome::Refused;
        case IndexFolder::Opened::Ready: break;
        }
    }
    const SnippetCatalog catalog = ReadSnippetCatalog(m_session.get());
    const SnippetCatalog::Difference difference = catalog.since(HeldCatalog(*m_writer));
    for (const QString &key : difference.removed)
        m_writer->delete_document(KeyTerm(key));
    const Outcome outcome = indexSnippets(catalog, difference.added + difference.changed);
    // A pass that found no differences writes nothing and skips the commit. Otherwise this commits
    // whatever the periodic commits left.
    if (outcome == Outcome::Done && !difference.isEmpty())
        commitNow();
    return outcome;
}

IndexBuilder::Outcome IndexBuilder::indexSnippets(const SnippetCatalog &catalog, const QStringList &keys)
{
    const int total = int(keys.size());
    int done = 0;
    // The first periodic commit comes about a second after indexing starts, not after some earlier
    // time.
    m_lastCommit = now();
    emit progress(0, total);
    // Only indexing needs the dictionary: a check that finds nothing new
    // does not wait for it to load.
    if (total > 0 && !m_forms) {
        PolishDictionary &dictionary = PolishDictionary::instance();
        // The word forms are built once per builder and kept. Without a dictionary, a null pointer
        // is passed.
        m_forms = std::make_unique<WordForms>(dictionary.available() ? &dictionary : nullptr);
    }
    qsizetype at = 0;
    while (at < keys.size()) {
        QStringList batch, toRead;
        qint64 bytes = 0;
        while (at < keys.size() && batch.size() < BatchKeys) {
            // Dereferenced without a check: every key passed in must be in catalog.
            const CatalogRow &row = *catalog.find(keys.at(at));
            const bool read = needsReading(row);
            // For example, rows of 3 MiB and then 2 MiB: the first joins the batch because toRead
            // is empty, and the second gives 5 MiB > 4 MiB, so it starts the next batch. Rows that
            // need no reading never close a batch.
            if (read && !toRead.isEmpty() && bytes + row.storedBytes > BatchBytes)
                break;
            batch << row.key;
            if (read) {
                toRead << row.key;
                bytes += row.storedBytes;
            }
            ++at;
        }
        // Checked before the batch's texts are read, so a stop does not wait for that statement.
        if (m_stop) {
            commitNow();
            return Outcome::Stopped;
        }
        QHash<QString, StoredSnippetText> texts;
        // One statement for the whole batch, looked up by key below.
        for (StoredSnippetText &text : ReadStoredSnippetTexts(*m_session, toRead))
            texts.insert(text.key, std::move(text));
        for (const QString &key : batch) {
            if (m_stop) {
                commitNow();
                return Outcome::Stopped;
            }
            const std::optional<IndexedSnippet> snippet = snippetOf(*catalog.find(key), texts);
            // Replacing by the unique key term adds the document or replaces the old one.
            if (snippet)
                m_writer->replace_document(KeyTerm(key), MakeDocument(*snippet, *m_forms));
            else
                m_writer->delete_document(KeyTerm(key));
            // Counts each snippet, whether replaced or deleted.
            commitNowAndThen(++done, total);
        }
    }
    // Always sent, whatever the throttle, so the last figure is total of total.
    emit progress(total, total);
    return Outcome::Done;
}

void IndexBuilder::commitNow()
{
    m_writer->commit();
    m_folder.makePrivate(); // a commit writes the version file anew
    m_lastCommit = now();
    emit committed();
}

void IndexBuilder::commitNowAndThen(int done, int total)
{
    const qint64 t = now();
    // For example, with the last commit at 10000 ms, a call at 10999 does not commit and a call at
    // 11000 does; commitNow then sets the time anew.
    if (t - m_lastCommit >= CommitEveryMs)
        commitNow();
    // m_lastProgress starts at 0, so the first call emits.
    if (t - m_lastProgress >= ProgressEveryMs) {
        m_lastProgress = t;
        emit progress(done, total);
    }
}

} // namespace search
