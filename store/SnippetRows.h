#pragma once
// The snippets' table (KD_WYCINKI): every read and change the program makes
// on it, as typed calls that take and return values.
//
// Reads commit the shared transaction when they are done (an open unit of
// work keeps it), also when they fail; a failed read is shown and ends the
// command (SilentAbort). Changes run in a unit of work (store/UnitOfWork.h):
// alone each is committed at once, inside a caller's unit with it. A failed
// change throws StoreError and stores nothing. Changes return how many rows
// they changed, so a command can tell a row that was deleted meanwhile.

#include "store/KeyedEntry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Query;

// The snippets filed under a schema (their GIDS) or attached to a snippet
// group (their GIDG), by title.
KeyedEntries SnippetEntriesOfList(bool byGroup, const QString &listKey);

// A snippet's rich text, inflated; empty when the row is gone or holds none.
QByteArray ReadSnippetText(const QString &snippetKey);
// The same as stored, not yet inflated (InflateStream gives the text), for
// a reader that unpacks it on another thread.
QByteArray ReadStoredSnippetText(const QString &snippetKey);

// The snippets whose title contains the fragment, ignoring letter case; the
// fragment's "%", "_" and quotes are plain characters. A fragment with a
// character the code page cannot hold finds nothing.
KeyedEntries SnippetsWithTitleLike(const QString &fragment);

// The key of the schema a snippet was filed under when it was made; empty
// when the snippet is gone.
QString SchemaKeyOfSnippet(const QString &snippetKey);

// The keys of the snippets filed under a selector entry (their GIDS).
QStringList SnippetKeysOfList(const QString &listKey);

// Whether the snippet is attached to the group (its GIDG).
bool IsSnippetInGroup(const QString &snippetKey, const QString &groupKey);

// The titles of those of the keys whose snippet exists (key -> title), many
// keys per statement (store/SnippetBatch.h).
QHash<QString, QString> SnippetTitlesOf(const QStringList &keys);

// The title that names a snippet in a message: its key when the row is gone
// or cannot be read. Never fails and never shows anything.
QString SnippetTitleForMessage(const QString &snippetKey);

// The declared width of the snippet key column in characters, asked once per
// connection.
int SnippetKeyWidth();

// A new snippet: a new key ending in "DW", the title as given (the caller
// cleans it), filed under listKey, in no group (a single blank), the rich
// text compressed (NULL when empty). Returns its entry.
KeyedEntry InsertSnippet(const QString &title, const QString &listKey, const QByteArray &rtf);

qint64 UpdateSnippetText(const QString &snippetKey, const QByteArray &rtf);
qint64 RenameSnippet(const QString &snippetKey, const QString &title);
qint64 DeleteSnippet(const QString &snippetKey);
// Every snippet filed under the selector entry (GIDS), in group mode too.
qint64 DeleteSnippetsOfList(const QString &listKey);
// Every snippet made under the schema (its GIDS), also those other schemas
// still list.
qint64 DeleteSnippetsOfSchema(const QString &schemaKey);

// ---- changes guarded by what the user saw ----
// Several people change one library. A snippet's text and title are changed
// only while the row is still the one the user saw: its record version
// (store/SnippetCatalog.h) read together with its text when it was shown.

// A snippet as the preview shows it. text is inflated; when it cannot be
// (damaged, or over the blob ceiling), text is empty and textError says why,
// and the title and version are still there. Commits; a failed read is shown
// and ends the command (SilentAbort).
struct SnippetRow {
    bool found = false;
    QString title;
    QByteArray text;
    QString textError;
    qint64 version = 0;
};
SnippetRow ReadSnippetRow(const QString &snippetKey);

// What a guarded change did, in one short unit of work of its own that holds
// no row once it returns.
struct GuardedChange {
    enum Outcome {
        Updated, // stored and committed; version is the row's new version
        Changed, // another client changed the row since: nothing stored;
                 // version and title are what the row holds now
        Gone,    // no such snippet (deleted meanwhile): nothing stored
    };
    Outcome outcome = Gone;
    qint64 version = 0;
    QString title;
};
// The text (the title) is stored only while the row's version is still
// seenVersion. A row another client holds is waited for (the lock timeout);
// a failure throws StoreError and stores nothing.
GuardedChange UpdateSnippetTextIfVersion(const QString &snippetKey, const QByteArray &rtf, qint64 seenVersion);
GuardedChange RenameSnippetIfVersion(const QString &snippetKey, const QString &title, qint64 seenVersion);

// Whether a snippet other than exceptKey listed under the selector entry
// listKey (filed under it or attached to it) has this title (the database's
// equality: trailing blanks do not count). Commits; a failed read is shown
// and ends the command.
bool SnippetTitleTaken(const QString &listKey, const QString &title, const QString &exceptKey = {});

// New snippets one after another with one prepared insert (the automatic
// cut): each insert() is InsertSnippet, joining the caller's unit of work.
class SnippetInserter {
public:
    SnippetInserter();
    ~SnippetInserter();
    SnippetInserter(const SnippetInserter &) = delete;
    SnippetInserter &operator=(const SnippetInserter &) = delete;
    KeyedEntry insert(const QString &title, const QString &listKey, const QByteArray &rtf);

private:
    std::unique_ptr<Query> m_insert;
};
