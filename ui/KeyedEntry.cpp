#include "ui/KeyedEntry.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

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
