#pragma once
// A list entry with a hidden key: the title the user sees and the key of the
// record it stands for (a snippet's, schema's or group's GID). Every list and
// selector of the main window holds these: LBWyc, LBSchem, CBWyc, CBSchem and
// the schema-group chooser.
//
// In a widget the item's text is the title alone, so drawing, the accessible
// name, keyboard search and Ctrl+C all see only the title; the key lives in
// the item's data under KeyRole.
//
// The entry itself is the store's (store/KeyedEntry.h).
//
// Sorted lists and selectors order entries with KeyedEntryLess: by title in
// Polish alphabetical order, case-insensitively, numbers by their value
// ("§2" before "§10"), whatever the user's locale, then by key, so equal
// titles keep a stable order.

#include "store/KeyedEntry.h"

// True when a sorts before b.
bool KeyedEntryLess(const KeyedEntry &a, const KeyedEntry &b);
void SortKeyedEntries(KeyedEntries &entries);
// The row at which entry keeps a sorted list sorted (after equal entries).
int SortedInsertRow(const KeyedEntries &sorted, const KeyedEntry &entry);
