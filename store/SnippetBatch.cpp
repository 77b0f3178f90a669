#include "store/SnippetBatch.h"

#include "store/Cp1250.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace {


// A chunk's list is padded (with its last key again) to one of a few
// lengths, so that a handful of statement texts serve every composition.
int paddedCount(int count)
{
    for (int n : {8, 32, 128})
        if (count <= n)
            return n;
    return SnippetChunkSize;
}

// The database compares keys ignoring trailing blanks; so does the lookup.
QString matchable(QString key)
{
    while (!key.isEmpty() && key.back() == u' ')
        key.chop(1);
    return key;
}

// The keys that can name a row, each once, in their order. A key the code
// page cannot hold names none.
QStringList distinctKeys(const QStringList &keys)
{
    QStringList out;
    QSet<QString> seen;
    seen.reserve(keys.size());
    for (const QString &key : keys) {
        const QString k = matchable(key);
        if (k.isEmpty() || seen.contains(k) || !isCp1250Encodable(k))
            continue;
        seen.insert(k);
        out << k;
    }
    return out;
}

SnippetRecord rowOf(const Query &q, SnippetParts parts)
{
    SnippetRecord row;
    row.title = FieldText(q.field(1));
    row.recordVersion = q.field(2).value().toLongLong();
    row.storedBytes = q.field(3).isNull() ? -1 : q.field(3).value().toLongLong();
    if (parts == SnippetParts::Stamps)
        return row;
    row.hasContent = true;
    try {
        if (!q.field(4).isNull())
            row.stored = q.field(4).bytes();
        else if (!q.field(5).isNull())
            row.stored = q.field(5).bytes();
    } catch (const StoreError &e) {
        // Over the blob ceiling: the row exists, its text cannot be had.
        row.hasContent = false;
        row.failure = e.text();
    }
    return row;
}

// Runs statements for chunks of keys; rows come back under the keys as
// asked.
class ChunkReader {
public:
    explicit ChunkReader(SnippetParts parts) : m_parts(parts), m_query(NewQuery()) {}

    // A statement naming count keys, the chunk's last standing in for the
    // rest of them.
    bool lookUp(const QStringList &chunk, int count, const QString &sql)
    {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values << chunk.at(std::min<qsizetype>(i, chunk.size() - 1));
        return run(sql, values, nullptr);
    }

    // Every row from the chunk's first key to its last; those not asked for
    // are passed over. Returns how many rows the walk passed.
    bool walk(const QStringList &chunk, const QSet<QString> &asked, int &passed)
    {
        return run(QString::fromLatin1(Sql::SnippetTextsBetween), {chunk.front(), chunk.back()}, &asked, &passed);
    }

    bool found(const QString &key) const { return m_found.contains(key); }

    SnippetRecords rowsFor(const QStringList &keys) const
    {
        SnippetRecords rows;
        rows.reserve(m_found.size());
        for (const QString &key : keys) {
            const auto row = m_found.constFind(matchable(key));
            if (row != m_found.constEnd())
                rows.insert(key, *row);
        }
        return rows;
    }

private:
    bool run(const QString &sql, const QVariantList &values, const QSet<QString> *asked, int *passed = nullptr)
    {
        if (!RunQuery(*m_query, sql, values))
            return false;
        if (passed)
            *passed = m_query->recordCount();
        for (m_query->first(); !m_query->eof(); m_query->next()) {
            QString key = matchable(FieldText(m_query->field(0)));
            if (!asked || asked->contains(key))
                m_found.insert(std::move(key), rowOf(*m_query, m_parts));
        }
        return true;
    }

    SnippetParts m_parts;
    QueryPtr m_query;
    SnippetRecords m_found; // by the key as the database compares it
};

// A statement text for a chunk of count keys.
using StatementFor = std::function<QString(const QStringList &chunk, int count)>;

bool lookUpAll(ChunkReader &reader, const QStringList &keys, const StatementFor &statement)
{
    for (qsizetype at = 0; at < keys.size(); at += SnippetChunkSize) {
        const QStringList chunk = keys.mid(at, SnippetChunkSize);
        const int count = paddedCount(int(chunk.size()));
        if (!reader.lookUp(chunk, count, statement(chunk, count)))
            return false;
    }
    return true;
}

// From how many keys a walk along the index may pay, and how many of the
// rows it passes must have been asked for to go on walking. Measured on the
// embedded engine: a row found by a lookup costs about six times one passed
// on a walk, so a walk wins while more than about a sixth of what it passes
// is wanted (a list of thousands out of a library of thousands); a short
// first walk tells how densely the keys lie.
constexpr int WalkFromKeys = 512;
constexpr int FirstWalk = 32;
constexpr double WalkWhileAsked = 0.25;

// Many keys of a library on this machine: walks along stretches of the
// sorted keys while most of what they pass was asked for, lookups for the
// rest. A key a walk did not bring (the database may order keys with
// letters otherwise than their bytes) is looked up after all, so only a key
// with no row stays without one.
bool readWithTexts(ChunkReader &reader, QStringList wanted)
{
    const StatementFor blobs = [](const QStringList &, int count) { return Sql::SnippetTextsOf(count, 0); };
    if (wanted.size() < WalkFromKeys)
        return lookUpAll(reader, wanted, blobs);
    QList<QPair<QByteArray, QString>> byBytes;
    byBytes.reserve(wanted.size());
    for (const QString &key : std::as_const(wanted))
        byBytes.append({toCp1250(key), key});
    std::sort(byBytes.begin(), byBytes.end());
    for (qsizetype i = 0; i < byBytes.size(); ++i)
        wanted[i] = byBytes.at(i).second;
    const QSet<QString> asked(wanted.cbegin(), wanted.cend());

    qsizetype at = 0;
    for (int size = FirstWalk; at < wanted.size(); size = SnippetChunkSize) {
        const QStringList chunk = wanted.mid(at, size);
        int passed = 0;
        if (!reader.walk(chunk, asked, passed))
            return false;
        at += chunk.size();
        if (passed > 0 && double(chunk.size()) / passed < WalkWhileAsked)
            break;
    }
    QStringList rest;
    for (const QString &key : std::as_const(wanted))
        if (!reader.found(key))
            rest << key;
    return lookUpAll(reader, rest, blobs);
}

// Room for a text of bytes in a row: a power of two, so that a few
// statement texts serve all sizes.
int inlineRoomFor(qint64 bytes)
{
    int room = 512;
    while (room < bytes && room < Sql::MaxInlineBytes)
        room *= 2;
    return std::min(room, Sql::MaxInlineBytes);
}

} // namespace

std::optional<SnippetRecords> ReadSnippetStamps(const QStringList &keys)
{
    ChunkReader reader(SnippetParts::Stamps);
    if (!lookUpAll(reader, distinctKeys(keys), [](const QStringList &, int count) { return Sql::SnippetStampsOf(count); }))
        return std::nullopt;
    return reader.rowsFor(keys);
}

std::optional<SnippetRecords> ReadSnippetsWithTexts(const QStringList &keys)
{
    ChunkReader reader(SnippetParts::Content);
    if (!readWithTexts(reader, distinctKeys(keys)))
        return std::nullopt;
    return reader.rowsFor(keys);
}

std::optional<SnippetRecords> ReadSnippetTexts(const SnippetRecords &stamped)
{
    // Like sizes together, so that each statement's row is no wider than
    // its largest text needs; a text too large for a row comes as a blob.
    QList<QPair<qint64, QString>> bySize;
    bySize.reserve(stamped.size());
    QHash<QString, qint64> sizeOf;
    for (auto it = stamped.constBegin(); it != stamped.constEnd(); ++it) {
        bySize.append({it->storedBytes, it.key()});
        sizeOf.insert(matchable(it.key()), it->storedBytes);
    }
    std::sort(bySize.begin(), bySize.end());
    QStringList small, large;
    for (const auto &[size, key] : std::as_const(bySize))
        (size > Sql::MaxInlineBytes ? large : small) << key;

    ChunkReader reader(SnippetParts::Content);
    const StatementFor inRows = [&](const QStringList &chunk, int count) {
        qint64 widest = 0;
        for (const QString &key : chunk)
            widest = std::max(widest, sizeOf.value(key));
        return Sql::SnippetTextsOf(count, inlineRoomFor(widest));
    };
    const StatementFor asBlobs = [](const QStringList &, int count) { return Sql::SnippetTextsOf(count, 0); };
    if (!lookUpAll(reader, distinctKeys(small), inRows) || !lookUpAll(reader, distinctKeys(large), asBlobs))
        return std::nullopt;
    return reader.rowsFor(stamped.keys());
}

std::optional<SnippetRecords> ReadSnippetRecords(const QStringList &keys, SnippetParts parts)
{
    std::optional<SnippetRecords> stamps = ReadSnippetStamps(keys);
    if (!stamps || parts == SnippetParts::Stamps)
        return stamps;
    return ReadSnippetTexts(*stamps);
}
