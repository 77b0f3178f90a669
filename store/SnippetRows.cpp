#include "store/SnippetRows.h"

#include "store/Blob.h"
#include "store/Cp1250.h"
#include "store/LibraryChanges.h"
#include "store/SnippetBatch.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

#include <optional>

namespace {

QString sql(const char *text) { return QString::fromLatin1(text); }

// A change of snippet rows: announced once its unit of work commits.
qint64 changeSnippets(const char *text, const QVariantList &values, const QString &letters = {})
{
    LibraryChanges::noteSnippetsChanged();
    return ChangeRows(sql(text), values, letters);
}

KeyedEntries titledEntries(Query &q) { return KeyedEntriesOf(q, QStringLiteral("tytul"), QStringLiteral("gid")); }

// The row's title and version as this transaction sees them (its own change
// included); nullopt when there is no such row. Throws StoreError.
struct Version {
    QString title;
    qint64 version = 0;
};
std::optional<Version> readVersion(const QString &snippetKey)
{
    Query q;
    q.setSql(sql(Sql::SnippetVersion));
    BindValues(q, {snippetKey});
    q.open();
    if (q.recordCount() == 0)
        return std::nullopt;
    return Version{FieldText(q.field(0)), q.field(1).value().toLongLong()};
}

// The guarded change in one short unit: the statement changes the row only
// while its version is seen; when it changed none, the row read in the same
// transaction tells a colleague's change from a delete, and the unit rolls
// back. Committed or rolled back, nothing is held when it returns.
GuardedChange changeIfVersion(const char *text, const QVariantList &values, const QString &letters,
                              const QString &snippetKey)
{
    return RetryOnceAfterLockConflict([&] {
        BusyPointer busy(PointerShape::SQLWait);
        UnitOfWork work;
        const qint64 changed = changeSnippets(text, values, letters);
        const std::optional<Version> now = readVersion(snippetKey);
        GuardedChange result;
        if (!now)
            return result; // Gone
        result.version = now->version;
        result.title = now->title;
        if (changed != 1) {
            result.outcome = GuardedChange::Changed;
            return result;
        }
        work.commit();
        result.outcome = GuardedChange::Updated;
        return result;
    });
}

} // namespace

KeyedEntries SnippetEntriesOfList(bool byGroup, const QString &listKey)
{
    CommitOnScopeExit commit;
    return titledEntries(*OpenQuery(Sql::SnippetsOfList(byGroup), {listKey}));
}

QByteArray ReadSnippetText(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SnippetContent), {snippetKey});
    if (q->recordCount() == 0)
        return {};
    return FieldToText(q->fieldByName(QStringLiteral("wycinek")));
}

QByteArray ReadStoredSnippetText(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SnippetContent), {snippetKey});
    if (q->recordCount() == 0)
        return {};
    const Field &field = q->fieldByName(QStringLiteral("wycinek"));
    return field.isNull() ? QByteArray() : field.bytes();
}

KeyedEntries SnippetsWithTitleLike(const QString &fragment)
{
    // No title holds a character the database cannot store, or is longer
    // than a title may be.
    if (!isCp1250Encodable(fragment) || fragment.size() > NameLength)
        return {};
    CommitOnScopeExit commit;
    return titledEntries(*OpenQuery(sql(Sql::SnippetTitleSearch), {Sql::TitleSearchPattern(fragment)}));
}

QString SchemaKeyOfSnippet(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SnippetSchema), {snippetKey});
    if (q->recordCount() == 0)
        return {};
    return FieldText(q->fieldByName(QStringLiteral("gids")));
}

QStringList SnippetKeysOfList(const QString &listKey)
{
    CommitOnScopeExit commit;
    QStringList keys;
    QueryPtr q = OpenQuery(sql(Sql::SnippetKeysOfList), {listKey});
    for (q->first(); !q->eof(); q->next())
        keys << FieldText(q->fieldByName(QStringLiteral("gid")));
    return keys;
}

bool IsSnippetInGroup(const QString &snippetKey, const QString &groupKey)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(sql(Sql::SnippetInGroup), {groupKey, snippetKey});
    return q->recordCount() > 0;
}

QHash<QString, QString> SnippetTitlesOf(const QStringList &keys)
{
    const std::optional<SnippetRecords> rows = ReadSnippetRecords(keys, SnippetParts::Stamps);
    if (!rows)
        AbortCommand();
    QHash<QString, QString> titles;
    titles.reserve(rows->size());
    for (auto it = rows->constBegin(); it != rows->constEnd(); ++it)
        titles.insert(it.key(), it->title);
    return titles;
}

QString SnippetTitleForMessage(const QString &snippetKey)
{
    Query titles;
    try {
        titles.setSql(sql(Sql::SnippetTitle));
        BindValues(titles, {snippetKey});
        titles.open();
    } catch (const StoreError &) {
        return snippetKey;
    }
    return titles.recordCount() > 0 ? FieldText(titles.fieldByName(QStringLiteral("tytul"))) : snippetKey;
}

int SnippetKeyWidth()
{
    // It cannot change while a connection lasts.
    static quint64 askedOn = 0; // ConnectionSerial() is never 0
    static int width = 0;
    if (askedOn == ConnectionSerial())
        return width;
    QueryPtr q = OpenQuery(sql(Sql::SnippetKeyColumn));
    width = q->columns().isEmpty() ? 0 : q->columns().first().size;
    askedOn = ConnectionSerial();
    return width;
}

KeyedEntry InsertSnippet(const QString &title, const QString &listKey, const QByteArray &rtf)
{
    return SnippetInserter().insert(title, listKey, rtf);
}

qint64 UpdateSnippetText(const QString &snippetKey, const QByteArray &rtf)
{
    // b: the text goes in compressed.
    return changeSnippets(Sql::UpdateSnippetContent, {rtf, snippetKey}, QStringLiteral("bS"));
}

qint64 RenameSnippet(const QString &snippetKey, const QString &title)
{
    return changeSnippets(Sql::RenameSnippet, {title, snippetKey});
}

qint64 DeleteSnippet(const QString &snippetKey) { return changeSnippets(Sql::DeleteSnippet, {snippetKey}); }

qint64 DeleteSnippetsOfList(const QString &listKey)
{
    return changeSnippets(Sql::DeleteSnippetsOfList, {listKey});
}

qint64 DeleteSnippetsOfSchema(const QString &schemaKey)
{
    return changeSnippets(Sql::DeleteSnippetsOfSchema, {schemaKey});
}

SnippetRow ReadSnippetRow(const QString &snippetKey)
{
    CommitOnScopeExit commit;
    SnippetRow row;
    QueryPtr q = OpenQuery(sql(Sql::SnippetRow), {snippetKey});
    if (q->recordCount() == 0)
        return row;
    row.found = true;
    row.title = FieldText(q->field(0));
    row.version = q->field(2).value().toLongLong();
    try {
        row.text = FieldToText(q->field(1));
    } catch (const StoreError &e) {
        row.textError = e.text();
    }
    return row;
}

GuardedChange UpdateSnippetTextIfVersion(const QString &snippetKey, const QByteArray &rtf, qint64 seenVersion)
{
    // b: the text goes in compressed.
    return changeIfVersion(Sql::UpdateSnippetContentIfVersion, {rtf, snippetKey, seenVersion}, QStringLiteral("bSI"),
                           snippetKey);
}

GuardedChange RenameSnippetIfVersion(const QString &snippetKey, const QString &title, qint64 seenVersion)
{
    return changeIfVersion(Sql::RenameSnippetIfVersion, {title, snippetKey, seenVersion}, QStringLiteral("SSI"),
                           snippetKey);
}

bool SnippetTitleTaken(const QString &listKey, const QString &title, const QString &exceptKey)
{
    if (listKey.isEmpty() || !isCp1250Encodable(title))
        return false; // no list to compare with; no stored title holds such a character
    CommitOnScopeExit commit;
    return OpenQuery(sql(Sql::SnippetTitleInList), {title, exceptKey, listKey, listKey})->recordCount() > 0;
}

SnippetInserter::SnippetInserter() = default;
SnippetInserter::~SnippetInserter() = default;

KeyedEntry SnippetInserter::insert(const QString &title, const QString &listKey, const QByteArray &rtf)
{
    const KeyedEntry entry{title, NewGid() + QStringLiteral("DW")};
    LibraryChanges::noteSnippetsChanged();
    UnitOfWork work;
    // Prepared at the first row, inside the unit; every later row only binds
    // its values and runs the same statement.
    if (!m_insert)
        m_insert = PrepareInsert(sql(Sql::SnippetsTable));
    Query &insert = *m_insert;
    insert.param(QStringLiteral("tytul")).setValue(entry.title);
    insert.param(QStringLiteral("gid")).setValue(entry.key);
    insert.param(QStringLiteral("gids")).setValue(listKey);
    insert.param(QStringLiteral("gidg")).setValue(QStringLiteral(" "));
    BindCompressedText(rtf, insert.param(QStringLiteral("wycinek")));
    insert.execute();
    work.commit();
    return entry;
}
