#pragma once
// The snippet list keeps itself sorted: by title, case-insensitively in
// Polish alphabetical order, then by key, so equal titles keep a stable order.

#include <QString>
#include <QStringList>

// True when entry a sorts before entry b.
bool SnippetEntryLess(const QString &a, const QString &b);
void SortSnippetEntries(QStringList &entries);
// The row at which entry keeps a sorted list sorted (after equal entries).
int SortedInsertRow(const QStringList &sorted, const QString &entry);
