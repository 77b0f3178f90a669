#include "snippets/SnippetOrder.h"

#include "store/TextUtils.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

const QCollator &titleCollator()
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Polish, QLocale::Poland)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

bool SnippetEntryLess(const QString &a, const QString &b)
{
    // Title and key are compared apart: the separator must not take part in
    // the collation, or "Umowa" could sort after "Umowa najmu".
    const int byTitle = titleCollator().compare(GetToken(1, a, KeySeparator), GetToken(1, b, KeySeparator));
    if (byTitle != 0)
        return byTitle < 0;
    return GetToken(2, a, KeySeparator) < GetToken(2, b, KeySeparator);
}

void SortSnippetEntries(QStringList &entries)
{
    std::stable_sort(entries.begin(), entries.end(), SnippetEntryLess);
}

int SortedInsertRow(const QStringList &sorted, const QString &entry)
{
    return int(std::upper_bound(sorted.begin(), sorted.end(), entry, SnippetEntryLess) - sorted.begin());
}
