// Query::run: prepares the statement, sends the parameters in a message of
// our own layout, and fetches a select's rows (blobs included) into memory.

#include "store/Cp1250.h"
#include "store/FbQuery.h"
#include "store/FbSession.h"
#include "store/StoreLimits.h"

#include <QDateTime>
#include <QScopeGuard>

#include <cmath>
#include <cstring>

using namespace Firebird;
using fb::Ref;
using fb::Status;

namespace {

// The embedded engine refuses segments over 65,535 bytes; a server accepts
// them, but one size for both keeps it simple.
constexpr int MaxSegment = 65535;

FieldTypeClass classify(unsigned type, int subType, int scale)
{
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldTypeClass::Text;
    case SQL_BLOB:
        return subType == 1 ? FieldTypeClass::Text : FieldTypeClass::BinaryBlob;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale == 0 ? FieldTypeClass::Integer : FieldTypeClass::Number;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldTypeClass::Number;
    case SQL_BOOLEAN:
        return FieldTypeClass::Boolean;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        return FieldTypeClass::Date;
    default:
        return FieldTypeClass::Other;
    }
}

template <class T>
T readAt(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

QTime decodeTime(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    fb::util()->decodeTime(t, &h, &m, &s, &frac);
    return QTime(int(h), int(m), int(s), int(frac / 10)); // fractions of 1/10000 s
}

QDate decodeDate(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    fb::util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

// The blob's bytes, or an OversizedBlob once more than the ceiling has come:
// the rest is not read, so a huge stored value costs no more memory than
// the ceiling.
QVariant readBlob(IAttachment *att, ITransaction *tra, ISC_QUAD id)
{
    const qint64 ceiling = CurrentStoreLimits().blobCeilingBytes;
    Status status;
    Ref<IBlob> blob(att->openBlob(&status, tra, &id, 0, nullptr));
    QByteArray out;
    char buffer[MaxSegment];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&status, sizeof buffer, buffer, &got);
        if (rc == IStatus::RESULT_NO_DATA)
            break;
        if (out.size() + qint64(got) > ceiling) {
            blob->cancel(&status);
            blob.take();
            return QVariant::fromValue(OversizedBlob{});
        }
        out.append(buffer, int(got));
    }
    blob->close(&status);
    blob.take();
    return out;
}

ISC_QUAD writeBlob(IAttachment *att, ITransaction *tra, const QByteArray &bytes)
{
    Status status;
    ISC_QUAD id;
    Ref<IBlob> blob(att->createBlob(&status, tra, &id, 0, nullptr));
    for (qsizetype at = 0; at < bytes.size(); at += MaxSegment) {
        const qsizetype n = std::min<qsizetype>(MaxSegment, bytes.size() - at);
        blob->putSegment(&status, unsigned(n), bytes.constData() + at);
    }
    blob->close(&status);
    blob.take();
    return id;
}

QVariant decodeCell(const ColumnInfo &c, const unsigned char *p, IAttachment *att, ITransaction *tra)
{
    switch (c.sqlType) {
    case SQL_TEXT:
        return QByteArray(reinterpret_cast<const char *>(p), c.size);
    case SQL_VARYING:
        return QByteArray(reinterpret_cast<const char *>(p) + 2, readAt<quint16>(p));
    case SQL_BLOB:
        return readBlob(att, tra, readAt<ISC_QUAD>(p));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 v = c.sqlType == SQL_SHORT ? readAt<qint16>(p)
                         : c.sqlType == SQL_LONG ? readAt<qint32>(p)
                                                 : readAt<qint64>(p);
        if (c.scale == 0)
            return v;
        return double(v) * std::pow(10.0, c.scale);
    }
    case SQL_FLOAT:
        return double(readAt<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAt<double>(p);
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_TYPE_DATE:
        return decodeDate(readAt<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return decodeTime(readAt<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = readAt<ISC_TIMESTAMP>(p);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    default:
        return QVariant();
    }
}

QList<ColumnInfo> describeColumns(IMessageMetadata *meta)
{
    Status status;
    QList<ColumnInfo> columns;
    const unsigned n = meta->getCount(&status);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = fromCp1250(meta->getAlias(&status, i));
        c.sqlType = meta->getType(&status, i) & ~1u;
        c.subType = meta->getSubType(&status, i);
        c.scale = meta->getScale(&status, i);
        c.size = int(meta->getLength(&status, i));
        c.charSet = meta->getCharSet(&status, i);
        c.typeClass = classify(c.sqlType, c.subType, c.scale);
        columns.append(c);
    }
    return columns;
}

bool isTextType(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

// The layout the parameters travel in: the server's description, with each
// bound parameter's type (and a text's length) set from its value.
Ref<IMessageMetadata> inputLayout(IMessageMetadata *described, const QList<Param> &params)
{
    Status status;
    Ref<IMetadataBuilder> builder(described->getBuilder(&status));
    for (int i = 0; i < params.size(); ++i) {
        const Param &p = params[i];
        const unsigned was = described->getType(&status, unsigned(i)) & ~1u;
        switch (p.type()) {
        case ParamType::Unset:
            continue; // NULL in whatever type the server expects
        case ParamType::Text:
            builder->setType(&status, unsigned(i), SQL_VARYING + 1);
            builder->setLength(&status, unsigned(i), unsigned(std::max<qsizetype>(1, p.value().toByteArray().size())));
            if (!isTextType(was))
                builder->setCharSet(&status, unsigned(i), 0); // NONE: the server converts the text
            break;
        case ParamType::Integer:
            builder->setType(&status, unsigned(i), SQL_INT64 + 1);
            builder->setLength(&status, unsigned(i), sizeof(qint64));
            builder->setScale(&status, unsigned(i), 0);
            break;
        case ParamType::Float:
            builder->setType(&status, unsigned(i), SQL_DOUBLE + 1);
            builder->setLength(&status, unsigned(i), sizeof(double));
            builder->setScale(&status, unsigned(i), 0);
            break;
        case ParamType::Blob:
        case ParamType::Memo:
            builder->setType(&status, unsigned(i), SQL_BLOB + 1);
            builder->setLength(&status, unsigned(i), sizeof(ISC_QUAD));
            if (was != SQL_BLOB)
                builder->setSubType(&status, unsigned(i), p.type() == ParamType::Memo ? 1 : 0);
            break;
        }
    }
    return Ref<IMessageMetadata>(builder->getMetadata(&status));
}

QByteArray inputMessage(IMessageMetadata *meta, const QList<Param> &params, IAttachment *att, ITransaction *tra)
{
    Status status;
    QByteArray message(int(meta->getMessageLength(&status)), '\0');
    auto *base = reinterpret_cast<unsigned char *>(message.data());
    for (int i = 0; i < params.size(); ++i) {
        const Param &p = params[i];
        const short null = p.isNull() ? -1 : 0;
        std::memcpy(base + meta->getNullOffset(&status, unsigned(i)), &null, sizeof null);
        if (p.isNull())
            continue;
        unsigned char *at = base + meta->getOffset(&status, unsigned(i));
        switch (p.type()) {
        case ParamType::Unset:
            break;
        case ParamType::Text: {
            const QByteArray bytes = p.value().toByteArray();
            const quint16 n = quint16(bytes.size());
            std::memcpy(at, &n, sizeof n);
            std::memcpy(at + 2, bytes.constData(), n);
            break;
        }
        case ParamType::Integer: {
            const qint64 v = p.value().toLongLong();
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case ParamType::Float: {
            const double v = p.value().toDouble();
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case ParamType::Blob:
        case ParamType::Memo: {
            const ISC_QUAD id = writeBlob(att, tra, p.value().toByteArray());
            std::memcpy(at, &id, sizeof id);
            break;
        }
        }
    }
    return message;
}

} // namespace

// ---- prepared statements kept for the next run ----
// A query run again with the same text (the rows of a loop of inserts, a
// read repeated per key) skips the server's prepare, which costs a round
// trip and as much work as a small statement itself. The statement belongs
// to one attachment; a statement kept from an earlier connection (the
// serial changed) or after a failure is never used again. It is given back
// with the query.
struct Query::KeptStatement {
    QByteArray text;
    quint64 connection = 0;
    Ref<IStatement> statement;
};

void Query::KeptStatementDeleter::operator()(KeptStatement *kept) const { delete kept; }

void Query::run(bool select)
{
    close();
    for (const Param &p : std::as_const(m_params))
        if (p.type() == ParamType::Text && p.value().toByteArray().size() > 0xFFFF)
            throw StoreError(QStringLiteral("Tekst parametru %1 jest za długi").arg(p.name()));
    const QByteArray text = toCp1250Strict(m_prepared);
    fb::Session &session = *m_session;
    m_affected = 0;
    // Connecting and starting the transaction are steps of their own; the
    // statement's calls then run where the session runs them.
    IAttachment *att = session.attachment();
    ITransaction *tra = session.transaction();
    session.guard([&] {
        Status status;
        // Dropped on any failure below, so a broken statement is prepared
        // again next time; kept on success for the next run of this text.
        auto forgetOnFailure = qScopeGuard([this] { m_kept.reset(); });
        if (!m_kept || m_kept->text != text || m_kept->connection != session.connectionSerial())
            m_kept.reset(new KeptStatement{text, session.connectionSerial(),
                                           Ref<IStatement>(att->prepare(&status, tra, unsigned(text.size()),
                                                                        text.constData(), 3,
                                                                        IStatement::PREPARE_PREFETCH_METADATA))});
        IStatement *stmt = m_kept->statement.get();
        Ref<IMessageMetadata> described(stmt->getInputMetadata(&status));
        if (described->getCount(&status) != unsigned(m_params.size()))
            throw StoreError(QStringLiteral("Liczba parametrów zapytania nie zgadza się z jego tekstem"));
        Ref<IMessageMetadata> inMeta = inputLayout(described.get(), m_params);
        QByteArray in = inputMessage(inMeta.get(), m_params, att, tra);
        if (!select) {
            stmt->execute(&status, tra, inMeta.get(), in.data(), nullptr, nullptr);
            m_affected = qint64(stmt->getAffectedRecords(&status));
        } else {
            Ref<IMessageMetadata> outMeta(stmt->getOutputMetadata(&status));
            QList<ColumnInfo> columns = describeColumns(outMeta.get());
            QList<unsigned> offsets, nullOffsets;
            for (int i = 0; i < columns.size(); ++i) {
                offsets << outMeta->getOffset(&status, unsigned(i));
                nullOffsets << outMeta->getNullOffset(&status, unsigned(i));
            }
            Ref<IResultSet> cursor(stmt->openCursor(&status, tra, inMeta.get(), in.data(), outMeta.get(), 0));
            QByteArray row(int(outMeta->getMessageLength(&status)), '\0');
            const auto *base = reinterpret_cast<const unsigned char *>(row.constData());
            QList<QVariantList> rows;
            while (cursor->fetchNext(&status, row.data()) == IStatus::RESULT_OK) {
                QVariantList cells;
                cells.reserve(columns.size());
                for (int i = 0; i < columns.size(); ++i) {
                    const bool null = readAt<short>(base + nullOffsets[i]) != 0;
                    cells << (null ? QVariant() : decodeCell(columns[i], base + offsets[i], att, tra));
                }
                rows.append(cells);
            }
            cursor->close(&status);
            cursor.take();
            m_columns = columns;
            m_rows = rows;
            m_open = true;
        }
        forgetOnFailure.dismiss();
    });
}
