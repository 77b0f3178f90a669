/*
 * Keeps every row fetched so far, and the keys known to be absent, so that repeated fetch calls
 * never ask the database again about a key. fetch drops those known keys and then chooses a path.
 * With no cache and a local database, rows and texts come in one pass. Otherwise stamps come
 * first, the cache fills the texts it holds at a matching version and size, and only the rest are
 * read, grouped by size, and put back into the cache. Counts records how many rows each path
 * delivered.
 */
#include "store/SnippetContents.h"

#include "store/ContentCache.h"
#include "store/FbSession.h"
#include "store/ServerProbe.h"

SnippetContents::SnippetContents(ContentCache *cache) : m_cache(cache) {}

void SnippetContents::adopt(const SnippetRecords &rows)
{
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        m_rows.insert(it.key(), it.value());
}

const SnippetRecord *SnippetContents::row(const QString &key) const
{
    const auto it = m_rows.constFind(key);
    return it == m_rows.constEnd() ? nullptr : &*it;
}

bool SnippetContents::fetch(const QStringList &keys)
{
    QStringList unknown;
    QSet<QString> asked;
    for (const QString &key : keys) {
        // Adopted rows count as known too, and a key listed twice is asked for once.
        if (m_rows.contains(key) || m_absent.contains(key) || asked.contains(key))
            continue;
        asked.insert(key);
        unknown << key;
    }
    if (unknown.isEmpty())
        return true;
    // On this machine everything comes in one pass: a blob costs no round
    // trip, and there is nothing a cache would save.
    if (!m_cache && !fb::ServerOf(fb::Session::instance().databaseName()))
        return readAll(unknown);
    // Over a network the rows come without their texts first: their record
    // versions tell what the cache may give, and their sizes how the rest
    // travels best.
    if (!readStamps(unknown))
        return false;
    if (m_cache)
        takeFromCache(unknown);
    SnippetRecords toRead;
    for (const QString &key : std::as_const(unknown)) {
        const SnippetRecord *r = row(key);
        // Skips rows the cache filled and rows that already carry a failure.
        if (r && !r->hasContent && r->failure.isEmpty())
            toRead.insert(key, *r);
    }
    return readTexts(toRead);
}

bool SnippetContents::readAll(const QStringList &keys)
{
    const std::optional<SnippetRecords> rows = ReadSnippetsWithTexts(keys);
    if (!rows)
        return false;
    // Keys missing from the result are marked absent, so later fetches skip them.
    for (const QString &key : keys) {
        const auto it = rows->constFind(key);
        if (it == rows->constEnd())
            m_absent.insert(key);
        else
            m_rows.insert(key, *it);
    }
    // Counts every row returned, also one whose text failed over the blob ceiling.
    m_counts.read += int(rows->size());
    return true;
}

bool SnippetContents::readStamps(const QStringList &keys)
{
    const std::optional<SnippetRecords> stamps = ReadSnippetStamps(keys);
    if (!stamps)
        return false;
    for (const QString &key : keys) {
        const auto it = stamps->constFind(key);
        if (it == stamps->constEnd())
            m_absent.insert(key);
        else
            m_rows.insert(key, *it);
    }
    m_counts.stamped += int(stamps->size());
    return true;
}

void SnippetContents::takeFromCache(const QStringList &keys)
{
    QList<QPair<QString, qint64>> wanted;
    for (const QString &key : keys)
        if (const SnippetRecord *r = row(key))
            wanted.append({key, r->recordVersion});
    const QHash<QString, QByteArray> found = m_cache->take(wanted);
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        SnippetRecord &r = m_rows[it.key()];
        // A size that differs is another text, whatever the version says.
        if (qMax<qint64>(r.storedBytes, 0) != it.value().size())
            continue;
        r.stored = it.value();
        r.hasContent = true;
        ++m_counts.fromCache;
    }
}

bool SnippetContents::readTexts(const SnippetRecords &stamped)
{
    if (stamped.isEmpty())
        return true;
    const std::optional<SnippetRecords> texts = ReadSnippetTexts(stamped);
    if (!texts)
        return false;
    QList<ContentCache::Entry> fresh;
    for (auto s = stamped.constBegin(); s != stamped.constEnd(); ++s) {
        const auto it = texts->constFind(s.key());
        if (it == texts->constEnd()) {
            m_rows.remove(s.key()); // deleted since its stamp was read
            m_absent.insert(s.key());
            continue;
        }
        m_rows.insert(s.key(), *it);
        // Only texts actually read go to the cache; a row with a failure is not cached.
        if (it->hasContent)
            fresh.append({s.key(), it->recordVersion, it->stored});
    }
    m_counts.read += int(texts->size());
    if (m_cache)
        m_cache->put(fresh);
    return true;
}
