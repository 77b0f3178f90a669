/*
 * Rewrites SQL with named parameters into positional question marks and keeps a run's results in
 * memory for reading field by field. setSql parses the text once and creates one unset parameter
 * per name, in order of appearance; values are set through param, and open or execute hand
 * everything to run. After open, each Field reads its cell from the row m_row selects. close and
 * setSql clear the result, so fields read afterwards are null.
 */
#include "store/FbQuery.h"

#include "store/Cp1250.h"
#include "store/Compression.h"
#include "store/FbSession.h"
#include "store/StoreLimits.h"

#include <QDateTime>

#include <cstring>

using namespace Firebird;

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Index just past the end of a quoted run opened at i (the quote doubled
// inside stands for itself).
qsizetype skipQuoted(const QString &sql, qsizetype i, QChar quote)
{
    // For "'it''s'" starting at 0, the doubled quote at 3 and 4 is skipped and 7 is returned, one
    // past the closing quote.
    for (++i; i < sql.size(); ++i) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote)
                ++i;
            else
                return i + 1;
        }
    }
    // An unclosed quote swallows the rest of the text.
    return sql.size();
}

} // namespace

ParsedStatement ParseNamedParameters(const QString &sql)
{
    ParsedStatement out;
    out.text.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            end = skipQuoted(sql, i, c);
        } else if (c == u'-' && sql.mid(i, 2) == QLatin1String("--")) {
            // A line comment stops before its newline, which is then copied as an ordinary
            // character; an unclosed block comment runs to the end.
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? sql.size() : end;
        } else if (c == u'/' && sql.mid(i, 2) == QLatin1String("/*")) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? sql.size() : end + 2;
        } else if (c == u':' && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            out.names << sql.mid(i + 1, end - i - 1);
            out.text += u'?';
            i = end;
            continue;
        }
        out.text += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return out;
}

// ---- Field ----

const ColumnInfo &Field::info() const { return m_query->columns().at(m_column); }

bool Field::isNull() const { return m_query->cell(m_column).isNull(); }

namespace {

const QVariant &refuseOversized(const QVariant &v)
{
    // The marker a too-large blob leaves in its cell becomes an exception carrying the current
    // ceiling, for bytes and value alike.
    if (v.metaType() == QMetaType::fromType<OversizedBlob>())
        throw BlobTooLargeError(CurrentStoreLimits().blobCeilingBytes);
    return v;
}

} // namespace

QByteArray Field::bytes() const
{
    const QVariant &v = refuseOversized(m_query->cell(m_column));
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

QVariant Field::value() const
{
    const QVariant &v = refuseOversized(m_query->cell(m_column));
    if (v.isNull())
        return QVariant();
    // Text columns are kept as raw CP1250 bytes and decoded only here; binary blobs stay as bytes.
    if (v.typeId() == QMetaType::QByteArray && typeClass() == FieldTypeClass::Text)
        return fromCp1250(v.toByteArray());
    return v;
}

// ---- Query ----

Query::Query() : m_session(&fb::Session::instance()) {}

Query::Query(fb::Session &session) : m_session(&session) {}
Query::~Query() = default;

void Query::close()
{
    m_rows.clear();
    m_columns.clear();
    m_row = 0;
    m_open = false;
}

void Query::setSql(const QString &sql)
{
    // Values set on the earlier parameters are lost.
    close();
    m_sql = sql;
    ParsedStatement parsed = ParseNamedParameters(sql);
    m_prepared = parsed.text;
    m_params.clear();
    for (const QString &name : std::as_const(parsed.names))
        m_params.append(Param(name));
}

Param &Query::param(int index)
{
    if (index < 0 || index >= m_params.size())
        throw StoreError(QStringLiteral("Brak parametru nr %1 w zapytaniu").arg(index + 1));
    return m_params[index];
}

Param &Query::param(const QString &name)
{
    // Matching ignores case and takes the first match.
    for (Param &p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw StoreError(QStringLiteral("Brak parametru %1 w zapytaniu").arg(name));
}

int Query::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::fieldByName(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw StoreError(QStringLiteral("Brak pola %1 w wyniku zapytania").arg(name));
    return field(i);
}

const QVariant &Query::cell(int column) const
{
    static const QVariant none;
    // A row past the end, as after close or with an empty result, or a bad column gives a shared
    // null value instead of an error.
    if (m_row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return none;
    return m_rows[m_row][column];
}

void Query::open() { run(true); }
void Query::execute() { run(false); }
