/*
 * Converts an entry to and from its joined "title, separator, key" text, and collects keys from a
 * list or entries from open query rows. KeyedEntriesOf turns every row into one entry, reading the
 * title and key columns by name.
 */
#include "store/KeyedEntry.h"

#include "store/mojeDB.h"
#include "store/TextUtils.h"

QString KeyedEntry::joined() const { return title + KeySeparator + key; }

KeyedEntry KeyedEntry::fromJoined(const QString &text)
{
    // A text without the separator becomes the title, and the key stays empty.
    if (!text.contains(KeySeparator))
        return {text, QString()};
    return {GetToken(1, text, KeySeparator), GetToken(2, text, KeySeparator)};
}

QStringList KeysOf(const KeyedEntries &entries)
{
    QStringList keys;
    keys.reserve(entries.size());
    for (const KeyedEntry &e : entries)
        keys << e.key;
    return keys;
}

KeyedEntries KeyedEntriesOf(Query &rows, const QString &titleColumn, const QString &keyColumn)
{
    KeyedEntries entries;
    // The query is moved back to its first row, so rows the caller already stepped past are
    // included again.
    for (rows.first(); !rows.eof(); rows.next())
        entries << KeyedEntry{FieldText(rows.fieldByName(titleColumn)), FieldText(rows.fieldByName(keyColumn))};
    return entries;
}

