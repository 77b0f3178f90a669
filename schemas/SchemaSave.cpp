#include "schemas/SchemaSave.h"

#include "schemas/SchemaQueries.h"
#include "store/Cp1250.h"
#include "store/FailureReasons.h"
#include "store/SchemaRows.h"
#include "store/SnippetRows.h"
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
        result.storedFingerprint = SchemaListFingerprint(row.content);
        result.outcome = SchemaSave::Changed;
        return result; // the lock goes now: no row is held while the user is asked
    }
    if (UpdateSchemaList(schemaKey, userId, listText) != 1) {
        result.outcome = SchemaSave::Missing;
        return result;
    }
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

SchemaDelete DeleteSchemaWithSnippets(const QString &schemaKey, qint64 expectedSnippets)
{
    BusyPointer busy(PointerShape::SQLWait);
    return RetryOnceAfterLockConflict([&] {
        UnitOfWork work;
        if (DeleteSchema(schemaKey) == 0)
            return SchemaDelete::Missing; // a colleague was first; nothing else goes
        // A snippet a colleague made under it while the user was being asked
        // was not in the question: ask again rather than delete it unasked.
        if (DeleteSnippetsOfSchema(schemaKey) != expectedSnippets)
            return SchemaDelete::Changed;
        work.commit();
        return SchemaDelete::Deleted;
    });
}
