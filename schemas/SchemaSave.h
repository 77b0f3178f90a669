#pragma once
// Writing schemas: a new schema from the list, and the list saved over a
// stored schema. Several people edit one library on a shared server, so a
// save can first make sure that nobody has saved the schema since its list
// was loaded; the check and the update run in one transaction, holding the
// row, so two clients cannot both pass it.


#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The schema list text: each key followed by CR LF; empty for no keys.
QByteArray SchemaListText(const QStringList &keys);

struct SchemaSave {
    enum Outcome {
        Saved,   // the list and the user are stored and committed
        Changed, // the stored list differs from the expected one; nothing written
        Missing, // no such schema (deleted meanwhile); nothing written
        Failed,  // a database failure, already shown; nothing written
    };
    Outcome outcome = Failed;
    QString changedBy; // for Changed: the user who saved the stored list (GIDA)
    // For Changed: the fingerprint of the list found stored. Saving "anyway"
    // passes it as the expected one, so a save made while the user was being
    // asked is not overwritten unasked either.
    QByteArray storedFingerprint;
};

// Stores listText and userId into the schema's row. With expected set, the
// stored list must still have that fingerprint (SchemaListFingerprint),
// checked under a lock on the row in the transaction of the update. Commits
// whatever the shared transaction held first, so the check sees what others
// have committed.
SchemaSave SaveSchemaList(const QString &schemaKey, const QByteArray &listText, const QString &userId,
                          const std::optional<QByteArray> &expected);

// Deletes the schema and the snippets made under it (their GIDS) in one unit
// of work, provided exactly expectedSnippets of them are there: the number
// the user was told. A failure throws StoreError; nothing is deleted then,
// nor for Changed and Missing.
enum class SchemaDelete {
    Deleted,
    Changed, // the snippets made under it are no longer the ones counted
    Missing, // no such schema (deleted meanwhile)
};
SchemaDelete DeleteSchemaWithSnippets(const QString &schemaKey, qint64 expectedSnippets);
