#pragma once
// A schema's row as stored, read back with plain SQL: raw bytes where the
// program's own reading would trim or inflate them (without the blanks a
// fixed-length column pads with, tests/common/TestDatabase.h).

#include "store/Blob.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QByteArray>
#include <QString>

struct StoredSchemaRow {
    bool found = false;
    QString key;
    QString title;
    QString author;     // GIDA
    QByteArray group;   // GIDG, untrimmed (but for a CHAR column's padding)
    bool listIsNull = false;
    QByteArray rawList; // SCHEMAT as stored (compressed)
    QByteArray list;    // SCHEMAT inflated
};

inline StoredSchemaRow ReadSchemaRow(const QString &where, const QString &value)
{
    CommitOnScopeExit commit;
    QueryPtr q = OpenQuery(QStringLiteral("select gid, tytul, gida, gidg, schemat from KD_SCHEMATY where ") + where
                               + QStringLiteral("=:v"),
                           {value});
    StoredSchemaRow row;
    if (q->recordCount() == 0)
        return row;
    row.found = true;
    row.key = StoredText(q->fieldByName(QStringLiteral("gid")));
    row.title = StoredText(q->fieldByName(QStringLiteral("tytul")));
    row.author = StoredText(q->fieldByName(QStringLiteral("gida")));
    row.group = StoredBytes(q->fieldByName(QStringLiteral("gidg")));
    const Field list = q->fieldByName(QStringLiteral("schemat"));
    row.listIsNull = list.isNull();
    row.rawList = list.bytes();
    row.list = FieldToText(list);
    return row;
}

inline StoredSchemaRow SchemaRowByKey(const QString &key) { return ReadSchemaRow(QStringLiteral("gid"), key); }
inline StoredSchemaRow SchemaRowByTitle(const QString &title) { return ReadSchemaRow(QStringLiteral("tytul"), title); }
