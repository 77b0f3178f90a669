#pragma once
// A stored schema turned into list entries. The rows themselves are read by
// the store (store/SchemaRows.h).

#include "store/SchemaRows.h"
#include "store/SnippetBatch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A schema's stored content split into lines, each decoded from CP1250:
// CR LF, CR or LF end a line; a final line end adds no empty line.
QStringList SplitSchemaContent(const QByteArray &content);

// Whether a stored line can be a snippet key of at most width characters:
// not empty, not padded with blanks, no control character (a tab, a NUL) and
// nothing CP1250 has no character for. A line that cannot is skipped like
// the key of a deleted snippet, instead of failing the statement that would
// look it up.
bool CanBeSnippetKey(const QString &line, int width);

struct StoredSchema {
    bool found = false;       // the schema row exists
    KeyedEntries entries;     // one per key whose snippet still exists, in stored order
    int skipped = 0;          // lines whose snippet is gone or that cannot be a key
    QByteArray fingerprint;   // of the stored key list as read (SchemaListFingerprint)
    SnippetRecords rows;      // the listed snippets' rows as read (texts too when asked)
};

// Reads a schema's key list and the title of each snippet it names, many
// keys per statement; keys of deleted snippets are skipped (they stay
// stored until the schema is saved again). With texts, the snippets' stored
// texts come in the same pass (or from the content cache), ready for the
// composition that follows (DatabaseSnippetSource). Commits the shared
// transaction. A failed read, or a key list that cannot be unpacked, is
// shown (naming the schema) and ends the command (SilentAbort).
StoredSchema ReadStoredSchema(const QString &schemaKey, bool withTexts = false);

// A fingerprint of a schema's stored key list (inflated; an empty list and
// NULL alike): saving compares it with the one taken when the list was
// loaded, to tell whether someone else has saved the schema since.
QByteArray SchemaListFingerprint(const QByteArray &content);

// The titles of the schemas other than exceptKey whose stored key list names
// at least one of snippetKeys, in the order the database returns them. Every
// schema's list is read (a list that cannot be unpacked is passed over).
// Commits; a failed read is shown and ends the command.
QStringList SchemasListingAny(const QStringList &snippetKeys, const QString &exceptKey);
