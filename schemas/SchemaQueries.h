#pragma once
// What the schema list reads from the database: the schemas for both
// selectors, and a stored schema turned into list entries.

#include "ui/KeyedEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every schema (title, key), in the order the database returns them. The
// read stays in the shared transaction, which the next commit (at the latest
// the one at close) ends.
KeyedEntries AllSchemaEntries();

// A schema's stored content split into keys: CR LF, CR or LF end a line; a
// final line end adds no empty line.
QStringList SplitSchemaContent(const QByteArray &content);

struct StoredSchema {
    bool found = false;       // the schema row exists
    KeyedEntries entries;     // one per key whose snippet still exists, in stored order
    int skipped = 0;          // keys whose snippet is gone
    QByteArray fingerprint;   // of the stored key list as read (SchemaListFingerprint)
};

// Reads a schema's key list and the title of each snippet it names; keys of
// deleted snippets are skipped (they stay stored until the schema is saved
// again). Commits the shared transaction. A failed read is shown and ends the
// command (SilentAbort).
StoredSchema ReadStoredSchema(const QString &schemaKey);

// A fingerprint of a schema's stored key list (inflated; an empty list and
// NULL alike): saving compares it with the one taken when the list was
// loaded, to tell whether someone else has saved the schema since.
QByteArray SchemaListFingerprint(const QByteArray &content);
