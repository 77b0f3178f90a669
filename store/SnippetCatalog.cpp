/*
 * Holds the snippet catalogue as a list of rows with a hash from key to list position, compares
 * two catalogues by key and record version, and reads catalogue rows and stored texts from the
 * database. On a private session, ReadSnippetCatalog and ReadStoredSnippetTexts end the
 * transaction themselves: they commit after a read that opens and roll back when opening throws.
 * On the shared connection the catalogue read leaves that to CommitIfActive.
 * ReadStoredSnippetTexts first tries one statement for all keys, then one statement per key when
 * that fails for any reason but a lost connection.
 */
#include "store/SnippetCatalog.h"

#include "store/FailureReasons.h"
#include "store/FbQuery.h"
#include "store/FbSession.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

SnippetCatalog::SnippetCatalog(QList<CatalogRow> rows) : m_rows(std::move(rows))
{
    // Positions index m_rows, so the list must not change after construction; for a key listed
    // twice, the later row wins.
    m_index.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).key, i);
}

const CatalogRow *SnippetCatalog::find(const QString &key) const
{
    const auto at = m_index.constFind(key);
    return at == m_index.constEnd() ? nullptr : &m_rows.at(*at);
}

// Added and changed keys follow this catalogue's order, removed keys the earlier one's; e.g.
// earlier {A v1, B v2} and now {A v1, B v3, C v1} give changed B, added C, removed none.
SnippetCatalog::Difference SnippetCatalog::since(const SnippetCatalog &earlier) const
{
    Difference d;
    for (const CatalogRow &row : m_rows) {
        const CatalogRow *before = earlier.find(row.key);
        if (!before)
            d.added << row.key;
        else if (before->recordVersion != row.recordVersion)
            d.changed << row.key;
    }
    for (const CatalogRow &row : earlier.rows())
        if (!find(row.key))
            d.removed << row.key;
    return d;
}

namespace {

CatalogRow catalogRowOf(const Query &q)
{
    CatalogRow row;
    row.key = FieldText(q.field(0));
    row.title = FieldText(q.field(1));
    row.schemaKey = FieldText(q.field(2));
    // Trimmed so that a group key stored as a single blank, as SnippetInserter writes it, reads as
    // empty.
    row.groupKey = FieldText(q.field(3)).trimmed();
    row.recordVersion = q.field(4).value().toLongLong();
    // A NULL size is kept apart from a stored text of zero bytes.
    row.storedBytes = q.field(5).isNull() ? -1 : q.field(5).value().toLongLong();
    return row;
}

// Runs the statement on a private connection: its transaction is committed
// after the read and rolled back when the read fails.
void openPrivately(fb::Session &session, Query &q, const QString &sql, const QVariantList &values)
{
    try {
        q.setSql(sql);
        BindValues(q, values);
        q.open();
        session.commit();
    } catch (const StoreError &) {
        session.rollback();
        throw;
    }
}

StoredSnippetText storedTextOf(const Query &q)
{
    StoredSnippetText text;
    text.key = FieldText(q.field(0));
    try {
        text.stored = q.field(1).bytes();
    } catch (const StoreError &) {
        text.oversized = true; // the only failure left once the row is fetched
    }
    return text;
}

} // namespace

SnippetCatalog ReadSnippetCatalog(fb::Session *session)
{
    // A null session means the shared connection.
    fb::Session &on = session ? *session : fb::Session::instance();
    Query q(on);
    try {
        q.setSql(QString::fromLatin1(Sql::SnippetCatalog));
        q.open();
    } catch (const StoreError &) {
        // The shared transaction is not rolled back here; it stays with its owner.
        if (!on.isShared())
            on.rollback();
        throw;
    }
    QList<CatalogRow> rows;
    rows.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next())
        rows.append(catalogRowOf(q));
    if (on.isShared())
        CommitIfActive();
    else
        on.commit();
    return SnippetCatalog(std::move(rows));
}

std::optional<CatalogRow> ReadCatalogRow(const QString &key)
{
    // Commits on every way out, the nullopt return included.
    CommitOnScopeExit commit;
    Query q;
    q.setSql(QString::fromLatin1(Sql::SnippetCatalogRow));
    BindValues(q, {key});
    q.open();
    if (q.recordCount() == 0)
        return std::nullopt;
    return catalogRowOf(q);
}

QList<StoredSnippetText> ReadStoredSnippetTexts(fb::Session &session, const QStringList &keys)
{
    QList<StoredSnippetText> texts;
    // No statement is run for an empty list.
    if (keys.isEmpty())
        return texts;
    QVariantList values(keys.cbegin(), keys.cend());
    Query q(session);
    try {
        openPrivately(session, q, Sql::SnippetContentsOf(int(keys.size())), values);
        for (q.first(); !q.eof(); q.next())
            texts.append(storedTextOf(q));
        return texts;
    } catch (const StoreError &error) {
        // A lost connection would fail each single read too, so it ends the call; any other
        // failure falls through to the reads one by one.
        if (IsConnectionLost(error))
            throw;
    }
    // One bad blob fails the whole statement: find it by reading one by one.
    for (const QString &key : keys) {
        try {
            // The same query object is reused, each time with a one-key statement.
            openPrivately(session, q, Sql::SnippetContentsOf(1), {key});
            for (q.first(); !q.eof(); q.next())
                texts.append(storedTextOf(q));
        } catch (const StoreError &error) {
            if (IsConnectionLost(error))
                throw;
            // A key whose read fails gets an entry carrying only its failure; a key with no row
            // gets no entry at all.
            StoredSnippetText failed;
            failed.key = key;
            failed.failure = error.text();
            texts.append(failed);
        }
    }
    return texts;
}
