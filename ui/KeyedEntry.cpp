#include "ui/KeyedEntry.h"

#include "store/mojeDB.h"
#include "store/TextUtils.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

QString KeyedEntry::joined() const { return title + KeySeparator + key; }

KeyedEntry KeyedEntry::fromJoined(const QString &text)
{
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
    for (rows.first(); !rows.eof(); rows.next())
        entries << KeyedEntry{FieldText(rows.fieldByName(titleColumn)), FieldText(rows.fieldByName(keyColumn))};
    return entries;
}

namespace {

// Polish by name, not the user's locale: the lists must read in Polish
// alphabetical order ("cytryna" before "Ćma") on any desk. Numbers inside a
// title count by their value, so "§2" comes before "§10".
const QCollator &titleCollator()
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Polish, QLocale::Poland)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

} // namespace

bool KeyedEntryLess(const KeyedEntry &a, const KeyedEntry &b)
{
    // Title and key are compared apart: a separator taking part in the
    // collation could put "Umowa" after "Umowa najmu".
    const int byTitle = titleCollator().compare(a.title, b.title);
    if (byTitle != 0)
        return byTitle < 0;
    return a.key < b.key;
}

void SortKeyedEntries(KeyedEntries &entries)
{
    std::stable_sort(entries.begin(), entries.end(), KeyedEntryLess);
}

int SortedInsertRow(const KeyedEntries &sorted, const KeyedEntry &entry)
{
    return int(std::upper_bound(sorted.begin(), sorted.end(), entry, KeyedEntryLess) - sorted.begin());
}
