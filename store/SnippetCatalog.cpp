#include "store/SnippetCatalog.h"

#include "store/FbQuery.h"
#include "store/FbSession.h"
#include "store/Tables.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"

SnippetCatalog::SnippetCatalog(QList<CatalogRow> rows) : m_rows(std::move(rows))
{
    m_index.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).key, i);
}

const CatalogRow *SnippetCatalog::find(const QString &key) const
{
    const auto at = m_index.constFind(key);
    return at == m_index.constEnd() ? nullptr : &m_rows.at(*at);
}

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

SnippetCatalog ReadSnippetCatalog(fb::Session *session)
{
    fb::Session &on = session ? *session : fb::Session::instance();
    Query q(on);
    try {
        q.setSql(QString::fromLatin1(Sql::SnippetCatalog));
        q.open();
    } catch (const StoreError &) {
        if (!on.isShared())
            on.rollback();
        throw;
    }
    QList<CatalogRow> rows;
    rows.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        CatalogRow row;
        row.key = FieldText(q.field(0));
        row.title = FieldText(q.field(1));
        row.schemaKey = FieldText(q.field(2));
        row.groupKey = FieldText(q.field(3)).trimmed();
        row.recordVersion = q.field(4).value().toLongLong();
        row.storedBytes = q.field(5).isNull() ? -1 : q.field(5).value().toLongLong();
        rows.append(std::move(row));
    }
    if (on.isShared())
        CommitIfActive();
    else
        on.commit();
    return SnippetCatalog(std::move(rows));
}
