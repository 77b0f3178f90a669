/*
 * Stores one new snippet row and returns its title and key.
 */
#include "snippets/SnippetChanges.h"

#include "snippets/SnippetText.h"
#include "store/Blob.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

KeyedEntry InsertSnippet(const QString &name, const QString &selectorKey, const QByteArray &rtf)
{
    // The stored title goes through StoredTitle; the key is a new gid with "DW" appended.
    const KeyedEntry entry{snippettext::StoredTitle(name), NewGid() + QStringLiteral("DW")};
    InsertRow(QString::fromLatin1(Sql::SnippetsTable), [&](Query &insert) {
        insert.param(QStringLiteral("tytul")).setValue(entry.title);
        insert.param(QStringLiteral("gid")).setValue(entry.key);
        insert.param(QStringLiteral("gids")).setValue(selectorKey);
        // A single space in gidg files the snippet in no group.
        insert.param(QStringLiteral("gidg")).setValue(QStringLiteral(" "));
        BindCompressedText(rtf, insert.param(QStringLiteral("wycinek")));
    });
    return entry;
}
