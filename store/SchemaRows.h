#pragma once
// The schemas' table (KD_SCHEMATY): every read and change the program makes
// on it, as typed calls. The error and commit rules are those of
// store/SnippetRows.h.

#include "store/KeyedEntry.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Every schema (title, key), in the order the database returns them. The
// read stays in the shared transaction, which the next commit (at the latest
// the one at close) ends.
KeyedEntries AllSchemaEntries();

// The schemas of one schema group (title, key); commits.
KeyedEntries SchemaEntriesOfGroup(const QString &groupKey);

// A schema's title and its stored key list, inflated (empty for NULL).
// A list that cannot be unpacked (damaged, or over the blob ceiling) is shown
// naming the schema and ends the command. Leaves the commit to the caller.
struct SchemaRow {
    bool found = false;
    QString title;
    QByteArray content;
};
SchemaRow ReadSchemaRow(const QString &schemaKey);

// The key of the schema's group; empty when it has none (an empty text or a
// single blank) or when the schema is gone. Commits.
QString GroupOfSchema(const QString &schemaKey);

// A new schema row: a new key ending in "DS", the title as given, the user
// as author, no group (a single blank) and the list (NULL when empty).
KeyedEntry InsertSchema(const QString &title, const QByteArray &listText, const QString &userId);

// Reads the row for an update and holds it (with lock) until the enclosing
// unit of work ends; must run inside one. A row another client holds is
// waited for at most the lock timeout, then StoreError (a lock conflict).
struct LockedSchema {
    bool found = false;
    QString author;     // GIDA: who saved the stored list
    QByteArray content; // the stored list, inflated
};
LockedSchema LockSchemaRow(const QString &schemaKey);

qint64 UpdateSchemaList(const QString &schemaKey, const QString &userId, const QByteArray &listText);
qint64 RenameSchema(const QString &schemaKey, const QString &title);
qint64 DeleteSchema(const QString &schemaKey);

// Whether a schema other than exceptKey has this title (the database's
// equality: trailing blanks do not count). Commits; a failed read is shown
// and ends the command.
bool SchemaTitleTaken(const QString &title, const QString &exceptKey = {});

// A rename guarded by what the selector showed: the title is stored only
// while the stored one is still seenTitle, in one short unit of work of its
// own that holds no row once it returns. A failure throws StoreError.
struct SchemaRename {
    enum Outcome {
        Renamed, // stored and committed
        Changed, // another client renamed it since: nothing stored; title is the stored one
        Gone,    // no such schema (deleted meanwhile): nothing stored
    };
    Outcome outcome = Gone;
    QString title;
};
SchemaRename RenameSchemaIfTitle(const QString &schemaKey, const QString &title, const QString &seenTitle);

// Calls visit with the title and the inflated key list of every schema but
// exceptKey, one after another. A list that cannot be unpacked (damaged, or
// over the blob ceiling) is passed over. Commits; a failed read is shown and
// ends the command.
void VisitOtherSchemaLists(const QString &exceptKey,
                           const std::function<void(const QString &title, const QByteArray &list)> &visit);
