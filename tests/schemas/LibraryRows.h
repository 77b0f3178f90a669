#pragma once
// Rows of a small snippet library for tests: snippets, schemas and groups
// stored the way the program stores them (compressed rich text, schema
// content as keys ended by CR LF).

#include "store/Blob.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace LibraryRows {

// A one-paragraph-per-line rich text in the rich-edit dialect; lines are
// CP1250 already escaped where needed.
inline QByteArray rtfOf(const QStringList &lines)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}\r\n"
                     "\\pard\\f0\\fs24 ";
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            rtf += "\\par\r\n";
        rtf += lines.at(i).toLatin1();
    }
    rtf += "\r\n}\r\n";
    return rtf;
}

inline void insertSnippet(const QString &gid, const QString &title, const QString &gids, const QString &gidg,
                          const QByteArray &rtf)
{
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SnippetsTable));
    q->param(QStringLiteral("GID")).setValue(gid);
    q->param(QStringLiteral("TYTUL")).setValue(title);
    q->param(QStringLiteral("GIDS")).setValue(gids);
    q->param(QStringLiteral("GIDG")).setValue(gidg);
    BindCompressedText(rtf, q->param(QStringLiteral("WYCINEK")));
    q->execute();
    CommitIfActive();
}

inline void insertSchema(const QString &gid, const QString &title, const QByteArray &content)
{
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SchemasTable));
    q->param(QStringLiteral("GID")).setValue(gid);
    q->param(QStringLiteral("TYTUL")).setValue(title);
    q->param(QStringLiteral("GIDA")).setValue(QStringLiteral("devov"));
    q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
    BindCompressedText(content, q->param(QStringLiteral("SCHEMAT")));
    q->execute();
    CommitIfActive();
}

inline QByteArray schemaContent(const QStringList &keys)
{
    QByteArray out;
    for (const QString &key : keys)
        out += key.toLatin1() + "\r\n";
    return out;
}

inline void insertSnippetGroup(const QString &gid, const QString &name)
{
    QVERIFY(ExecStatement(QString::fromLatin1(Sql::InsertSnippetGroup), {gid, name}));
}

} // namespace LibraryRows
