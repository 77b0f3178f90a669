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

// The snippets filed under a schema (their GIDS) or attached to a snippet
// group (their GIDG), by title.
KeyedEntries SnippetEntriesOfList(bool byGroup, const QString &listKey);

// A snippet's rich text, inflated; empty when the row is gone or holds none.
QByteArray ReadSnippetText(const QString &snippetKey);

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
