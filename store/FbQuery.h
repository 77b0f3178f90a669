#pragma once
// A statement object on the shared connection and transaction: statement
// text with named parameters, typed parameters, and a result held in memory.
// The program's result sets are small (a list of titles, one blob by key), so
// a select is fetched whole when it is opened, blobs included; navigation is
// then over memory and needs no open cursor.

#include "store/Failure.h"
#include "store/TextUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// A statement text whose ":name" parameters are replaced by "?", with the
// names in the order of the text. A colon inside a '...' literal, a "..."
// quoted identifier or a -- or /* */ comment is not a parameter.
struct ParsedStatement {
    QString text;
    QStringList names;
};
ParsedStatement ParseNamedParameters(const QString &sql);

// The bytes a value binds as: a byte array as it is, anything else as its
// text in CP1250 (refused with StoreError when CP1250 cannot hold it). A
// null value gives no bytes.
QByteArray ValueBytes(const QVariant &value);

// How a parameter travels to the server.
enum class ParamType { Unset, Text, Integer, Float, Blob, Memo };

class Param {
public:
    explicit Param(const QString &name = {}) : m_name(name) {}

    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    int size() const { return m_size; }       // declared size of a text column, 0 when unknown
    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; } // CP1250 bytes for text, raw bytes for blobs

    void setType(ParamType type, int size = 0);
    void clear() { m_value = QVariant(); } // keeps the type: the value is NULL

    // Text is encoded to CP1250 here; a character CP1250 cannot hold is
    // refused (StoreError) rather than stored as something else.
    void setText(const QString &text);
    void setTextBytes(const QByteArray &cp1250);
    void setInteger(qint64 value);
    void setFloat(double value);
    // An empty content binds no value: the blob column receives NULL.
    void setBlob(const QByteArray &bytes, ParamType type = ParamType::Blob);
    // Binds by the parameter's type (text when it has none yet).
    void setValue(const QVariant &value);

private:
    QString m_name;
    ParamType m_type = ParamType::Unset;
    int m_size = 0;
    QVariant m_value;
};

// One column of a result: what the server says about it.
struct ColumnInfo {
    QString name;       // the column's alias (its name unless renamed)
    unsigned sqlType = 0; // SQL_VARYING, SQL_LONG, ... with the nullable bit cleared
    int subType = 0;
    int scale = 0;
    int size = 0;       // declared size in bytes (characters for CP1250 text)
    unsigned charSet = 0;
    FieldTypeClass typeClass = FieldTypeClass::Other;
};

class Query;

// What a result holds in place of a stored blob larger than the blob
// ceiling: it is not read, and asking for its content throws StoreError.
struct OversizedBlob {};

// A column of the current row. A light view: valid while its query lives
// and is not closed.
class Field {
public:
    Field(const Query *query, int column) : m_query(query), m_column(column) {}
    const ColumnInfo &info() const;
    QString name() const { return info().name; }
    FieldTypeClass typeClass() const { return info().typeClass; }
    bool isNull() const;
    // Texts as QString (decoded from CP1250), integers as qint64, numbers as
    // double, dates as QDateTime/QDate/QTime, binary blobs as QByteArray.
    // A null value is a null QVariant. A blob over the ceiling throws.
    QVariant value() const;
    // The stored bytes of a text or blob column, undecoded. A blob over the
    // ceiling throws StoreError.
    QByteArray bytes() const;
    QString asString() const { return value().toString(); }

private:
    const Query *m_query;
    int m_column;
};

namespace fb {
class Session;
}

class Query {
public:
    // A query on the shared connection and transaction.
    Query();
    // A query on a private connection (fb::Session::privateCopy()), which
    // must outlive it.
    explicit Query(fb::Session &session);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // Drops the result; the statement text and parameters stay.
    void close();
    bool isOpen() const { return m_open; }

    // Sets the statement text; the parameter list is parsed from it anew.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }

    int paramCount() const { return int(m_params.size()); }
    Param &param(int index);
    // By name, ignoring letter case; throws StoreError when there is none.
    Param &param(const QString &name);

    // Runs a select and fetches its rows; the shared transaction is started
    // when it is not active. Errors throw StoreError.
    void open();
    // Runs a statement that returns no rows.
    void execute();
    // How many rows the last execute() inserted, changed or deleted.
    qint64 affectedRows() const { return m_affected; }

    // Navigation over the fetched rows.
    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return m_row >= m_rows.size(); }
    void first() { m_row = 0; }
    void next() { if (m_row < m_rows.size()) ++m_row; }
    void last() { m_row = m_rows.isEmpty() ? 0 : m_rows.size() - 1; }

    const QList<ColumnInfo> &columns() const { return m_columns; }
    int fieldCount() const { return int(m_columns.size()); }
    Field field(int column) const { return Field(this, column); }
    // By name, ignoring letter case; throws StoreError when there is none.
    Field fieldByName(const QString &name) const;
    int columnIndex(const QString &name) const; // -1 when absent

    // The raw stored value at (current row, column); used by Field.
    const QVariant &cell(int column) const;

private:
    void run(bool select);

    // The statement the server prepared for the text last run, kept while the
    // text and the connection stay the same (FbExecute.cpp).
    struct KeptStatement;
    struct KeptStatementDeleter {
        void operator()(KeptStatement *kept) const;
    };
    std::unique_ptr<KeptStatement, KeptStatementDeleter> m_kept;

    fb::Session *m_session;
    QString m_sql;
    QString m_prepared; // the text sent to the server ("?" in place of names)
    QList<Param> m_params;
    QList<ColumnInfo> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
    qint64 m_affected = 0;
    bool m_open = false;
};
