#include "schemas/SchemaSave.h"

#include "schemas/SchemaQueries.h"
#include "store/Blob.h"
#include "store/Cp1250.h"
#include "store/FailureReasons.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

namespace {

// One attempt in a fresh transaction. Row conflicts go to the caller, which
// may try again; any other failure is shown here.
SchemaSave saveOnce(const QString &schemaKey, const QByteArray &listText, const QString &userId,
                    const std::optional<QByteArray> &expected)
{
    SchemaSave result;
    Query locked;
    locked.setSql(QString::fromLatin1(Sql::LockSchemaForSave));
    BindValues(locked, {schemaKey});
    locked.open();
    if (locked.recordCount() == 0) {
        CommitIfActive();
        result.outcome = SchemaSave::Missing;
        return result;
    }
    if (expected) {
        const QByteArray stored = FieldToText(locked.fieldByName(QStringLiteral("schemat")));
        if (SchemaListFingerprint(stored) != *expected) {
            result.changedBy = FieldText(locked.fieldByName(QStringLiteral("gida")));
            // Nothing to keep: the lock goes now, not at a later commit.
            RollbackIfActive();
            result.outcome = SchemaSave::Changed;
            return result;
        }
    }
    // Joins the transaction that holds the lock.
    ExecStatement(QString::fromLatin1(Sql::UpdateSchemaContent), {userId, listText, schemaKey},
                  QString::fromLatin1(Sql::UpdateSchemaContentLetters));
    CommitIfActive();
    result.outcome = SchemaSave::Saved;
    return result;
}

} // namespace

QByteArray SchemaListText(const QStringList &keys)
{
    QByteArray text;
    for (const QString &key : keys)
        text += toCp1250(key) + "\r\n";
    return text;
}

KeyedEntry InsertSchema(const QString &title, const QByteArray &listText, const QString &userId)
{
    const KeyedEntry entry{title, NewGid() + QStringLiteral("DS")};
    InsertRow(QString::fromLatin1(Sql::SchemasTable), [&](Query &insert) {
        insert.param(QStringLiteral("tytul")).setValue(entry.title);
        insert.param(QStringLiteral("gid")).setValue(entry.key);
        insert.param(QStringLiteral("gida")).setValue(userId);
        insert.param(QStringLiteral("gidg")).setValue(QStringLiteral(" "));
        BindCompressedText(listText, insert.param(QStringLiteral("schemat")));
    });
    return entry;
}

SchemaSave SaveSchemaList(const QString &schemaKey, const QByteArray &listText, const QString &userId,
                          const std::optional<QByteArray> &expected)
{
    // Waiting for a row another client holds can take a while.
    BusyPointer busy(PointerShape::SQLWait);
    // A row held by another client is tried once more: the second attempt
    // waits for that client's commit and then sees its list.
    for (int attempt = 0;; ++attempt) {
        try {
            CommitIfActive();
            return saveOnce(schemaKey, listText, userId, expected);
        } catch (const StoreError &e) {
            RollbackIfActive();
            if (attempt == 0 && IsLockConflict(e))
                continue;
            busy.restore();
            ReportFailure(ErrorText(e));
            return {};
        }
    }
}

bool RenameSchemaRow(const QString &schemaKey, const QString &title)
{
    return ExecStatement(QString::fromLatin1(Sql::RenameSchema), {title, schemaKey});
}

bool DeleteSchemaRow(const QString &schemaKey)
{
    return ExecStatement(QString::fromLatin1(Sql::DeleteSchema), {schemaKey});
}

bool DeleteSnippetsOfSchema(const QString &schemaKey)
{
    return ExecStatement(QString::fromLatin1(Sql::DeleteSnippetsOfSchema), {schemaKey});
}
