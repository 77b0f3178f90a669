/*
 * Typed reads and writes on the schemas' table, built on OpenQuery, ChangeRows, InsertRow or a
 * Query bound with BindValues. Calls holding a CommitOnScopeExit commit when they return, while
 * AllSchemaEntries, ReadSchemaRow and LockSchemaRow leave the transaction to the caller. A list
 * that cannot be unpacked is reported and ends the command in ReadSchemaRow, but is skipped in
 * VisitOtherSchemaLists. RenameSchemaIfTitle runs its own unit of work inside
 * RetryOnceAfterLockConflict.
 */
#include "store/SchemaRows.h"

#include "store/Blob.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/Cp1250.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

namespace {

QString sql(const char *text) { return QString::fromLatin1(text); }

KeyedEntries titledEntries(Query &q) { return KeyedEntriesOf(q, QStringLiteral("tytul"), QStringLiteral("gid")); }

} // namespace

KeyedEntries AllSchemaEntries() { return titledEntries(*OpenQuery(sql(Sql::AllSchemas))); }

KeyedEntries SchemaEntriesOfGroup(const QString &groupKey)
{
    CommitOnScopeExit commit;
    // The key travels as a parameter, never inside the statement's text.
    return titledEntries(*OpenQuery(sql(Sql::SchemaTitlesOfGroup), {groupKey}));
}

SchemaRow ReadSchemaRow(const QString &schemaKey)
{
    SchemaRow row;
    QueryPtr q = OpenQuery(sql(Sql::SchemaContent), {schemaKey});
    // With no row, found stays false and title and content stay empty.
    if (q->recordCount() == 0)
        return row;
    row.found = true;
    row.title = FieldText(q->fieldByName(QStringLiteral("tytul")));
    try {
        row.content = FieldToText(q->fieldByName(QStringLiteral("schemat")));
    } catch (const StoreError &e) {
        // The title, already read, names the schema in the message, joined to the error's text by
        // a carriage return, and AbortCommand then ends the command.
        ReportFailure(QStringLiteral("Nie mogę odczytać listy wycinków schematu „%1”.").arg(row.title) + u'\r'
                      + e.text());
        AbortCommand();
    }
    return row;
}

QString GroupOfSchema(const QString &schemaKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SchemaGroup), {schemaKey});
    if (q->recordCount() == 0)
        return {};
    // Trailing blanks go, so the single blank of "no group" reads as none.
    return FieldText(q->fieldByName(QStringLiteral("gidg")));
}

KeyedEntry InsertSchema(const QString &title, const QByteArray &listText, const QString &userId)
{
    // The key is a new GID with "DS" appended, and the returned entry carries exactly what was
    // bound.
    const KeyedEntry entry{title, NewGid() + QStringLiteral("DS")};
    InsertRow(sql(Sql::SchemasTable), [&](Query &insert) {
        insert.param(QStringLiteral("tytul")).setValue(entry.title);
        insert.param(QStringLiteral("gid")).setValue(entry.key);
        insert.param(QStringLiteral("gida")).setValue(userId);
        // A single blank, not an empty text, marks no group, and GroupOfSchema reads it back as
        // empty because trailing blanks are dropped.
        insert.param(QStringLiteral("gidg")).setValue(QStringLiteral(" "));
        BindCompressedText(listText, insert.param(QStringLiteral("schemat")));
    });
    return entry;
}

LockedSchema LockSchemaRow(const QString &schemaKey)
{
    LockedSchema row;
    Query locked;
    locked.setSql(sql(Sql::LockSchemaForSave));
    BindValues(locked, {schemaKey});
    // The row lock this read takes lasts until the enclosing unit of work ends, so the caller's
    // update sees the same content.
    locked.open();
    if (locked.recordCount() == 0)
        return row;
    row.found = true;
    row.author = FieldText(locked.fieldByName(QStringLiteral("gida")));
    row.content = FieldToText(locked.fieldByName(QStringLiteral("schemat")));
    return row;
}

qint64 UpdateSchemaList(const QString &schemaKey, const QString &userId, const QByteArray &listText)
{
    // m: the list goes in compressed.
    return ChangeRows(sql(Sql::UpdateSchemaContent), {userId, listText, schemaKey}, QStringLiteral("SmS"));
}

qint64 RenameSchema(const QString &schemaKey, const QString &title)
{
    return ChangeRows(sql(Sql::RenameSchema), {title, schemaKey});
}

qint64 DeleteSchema(const QString &schemaKey) { return ChangeRows(sql(Sql::DeleteSchema), {schemaKey}); }

bool SchemaTitleTaken(const QString &title, const QString &exceptKey)
{
    if (!isCp1250Encodable(title))
        return false; // no stored title holds such a character
    CommitOnScopeExit commit;
    return OpenQuery(sql(Sql::SchemaTitleTaken), {title, exceptKey})->recordCount() > 0;
}

SchemaRename RenameSchemaIfTitle(const QString &schemaKey, const QString &title, const QString &seenTitle)
{
    return RetryOnceAfterLockConflict([&] {
        BusyPointer busy(PointerShape::SQLWait);
        UnitOfWork work;
        SchemaRename result;
        // Exactly one changed row means the stored title still equalled seenTitle. The commit must
        // come before returning, since leaving the scope uncommitted rolls the rename back.
        if (ChangeRows(sql(Sql::RenameSchemaIfTitle), {title, schemaKey, seenTitle}) == 1) {
            work.commit();
            result.outcome = SchemaRename::Renamed;
            return result;
        }
        // Nothing changed: a colleague renamed or deleted it. The unit rolls back.
        Query q;
        q.setSql(sql(Sql::SchemaTitle));
        BindValues(q, {schemaKey});
        q.open();
        // A row found means another client renamed it, so its stored title is returned. With no
        // row the result keeps the default outcome Gone.
        if (q.recordCount() > 0) {
            result.outcome = SchemaRename::Changed;
            result.title = FieldText(q.field(0));
        }
        return result;
    });
}

void VisitOtherSchemaLists(const QString &exceptKey,
                           const std::function<void(const QString &title, const QByteArray &list)> &visit)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::OtherSchemaLists), {exceptKey});
    // In each row, column 0 holds the title and column 1 the packed list.
    for (q->first(); !q->eof(); q->next()) {
        QByteArray list;
        try {
            list = FieldToText(q->field(1));
        } catch (const StoreError &) {
            continue; // its keys cannot be told; loading it says why
        }
        visit(FieldText(q->field(0)), list);
    }
}
