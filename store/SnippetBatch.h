#pragma once
// Snippet rows read many keys at a time. A composition names hundreds or
// thousands of snippets; one statement per key costs several round trips
// each, which a server across a slow link turns into seconds. Here one
// statement reads a chunk of keys, and a small stored text comes inside its
// row instead of as a blob to be opened and read on its own.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A snippet's row as a composition needs it.
struct SnippetRecord {
    QString title;
    qint64 recordVersion = 0; // changes with every update of the row
    qint64 storedBytes = -1;  // the stored (compressed) text's size; -1 for NULL
    bool hasContent = false;  // stored holds the text as stored (compressed)
    QByteArray stored;
    QString failure;          // why the text could not be read (over the blob ceiling)
};
// By key; a key whose snippet does not exist has no row.
using SnippetRecords = QHash<QString, SnippetRecord>;

enum class SnippetParts {
    Stamps,  // title, record version and size
    Content, // the stored text too
};

// How many keys one statement names. The server takes at most 1,500 values
// in a list and 64 KB of parameters; past a few hundred a longer list saves
// no round trip worth its longer preparation (measured).
inline constexpr int SnippetChunkSize = 256;

// Reads on the shared connection, a chunk of keys per statement. The
// transaction is left active for the caller to commit, as after any read.
// A failed read is shown and gives nullopt.

// The rows of those keys that exist, without their texts.
std::optional<SnippetRecords> ReadSnippetStamps(const QStringList &keys);

// The rows with their stored texts in one pass, each text as its blob: for
// a database on this machine, where a blob costs no round trip.
std::optional<SnippetRecords> ReadSnippetsWithTexts(const QStringList &keys);

// The rows with their stored texts, for keys whose stamps were read: the
// stored sizes group them, so that each statement's rows carry no more room
// than the largest of its texts needs (a server sends fewer rows at a time
// the wider they are). A row deleted since its stamp was read is absent.
std::optional<SnippetRecords> ReadSnippetTexts(const SnippetRecords &stamped);

// Stamps only, or stamps and then texts.
std::optional<SnippetRecords> ReadSnippetRecords(const QStringList &keys, SnippetParts parts);
