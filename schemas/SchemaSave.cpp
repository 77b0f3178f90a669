#include "schemas/SchemaSave.h"

#include "schemas/SchemaQueries.h"
#include "store/Cp1250.h"
#include "store/FailureReasons.h"
#include "store/SchemaRows.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

namespace {

// One attempt in one unit of work: the row is read with a lock, compared and
// updated, and the lock goes with the commit or the rollback. Failures go to
// the caller.
SchemaSave saveOnce(const QString &schemaKey, const QByteArray &listText, const QString &userId,
                    const std::optional<QByteArray> &expected)
{
    SchemaSave result;
    UnitOfWork work;
    const LockedSchema row = LockSchemaRow(schemaKey);
    if (!row.found) {
        result.outcome = SchemaSave::Missing;
        return result; // nothing to keep: the unit rolls back
    }
    if (expected && SchemaListFingerprint(row.content) != *expected) {
        result.changedBy = row.author;
        result.outcome = SchemaSave::Changed;
        return result; // the lock goes now, not at a later commit
    }
    UpdateSchemaList(schemaKey, userId, listText);
    work.commit();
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

SchemaSave SaveSchemaList(const QString &schemaKey, const QByteArray &listText, const QString &userId,
                          const std::optional<QByteArray> &expected)
{
    // Waiting for a row another client holds can take a while.
    BusyPointer busy(PointerShape::SQLWait);
    // What earlier reads held is committed first, so the check sees what
    // others have committed. A row held by another client is tried once
    // more: the second attempt waits for that client's commit and then sees
    // its list.
    CommitIfActive();
    for (int attempt = 0;; ++attempt) {
        try {
            return saveOnce(schemaKey, listText, userId, expected);
        } catch (const StoreError &e) {
            if (attempt == 0 && IsLockConflict(e))
                continue;
            busy.restore();
            ReportFailure(ErrorText(e));
            return {};
        }
    }
}
