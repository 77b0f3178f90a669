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
// Where a command compares whole entry texts (the older clients kept "title,
// character 255, key" as one text), it compares the joined form:
//   KeyedEntry e{title, key};
//   e.joined()                          // title + KeySeparator + key
//   KeyedEntry::fromJoined(text)        // back again; no separator: all title
//   a == b                              // same title and same key
//
// Sorted lists and selectors order entries with KeyedEntryLess: by title in
// Polish alphabetical order, case-insensitively, numbers by their value
// ("§2" before "§10"), whatever the user's locale, then by key, so equal
// titles keep a stable order.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

struct KeyedEntry {
    // The item data role under which list and combo-box items keep the key.
    static constexpr int KeyRole = Qt::UserRole;

    QString title;
    QString key;

    QString joined() const;
    static KeyedEntry fromJoined(const QString &text);

    bool isEmpty() const { return title.isEmpty() && key.isEmpty(); }
    bool operator==(const KeyedEntry &) const = default;
};

using KeyedEntries = QList<KeyedEntry>;
Q_DECLARE_METATYPE(KeyedEntry)

// The keys of entries, in their order.
QStringList KeysOf(const KeyedEntries &entries);

class Query;
// One entry for every row of an open query: the title and the key are the
// display texts of the two columns (trailing blanks dropped).
KeyedEntries KeyedEntriesOf(Query &rows, const QString &titleColumn, const QString &keyColumn);

// True when a sorts before b.
bool KeyedEntryLess(const KeyedEntry &a, const KeyedEntry &b);
void SortKeyedEntries(KeyedEntries &entries);
// The row at which entry keeps a sorted list sorted (after equal entries).
int SortedInsertRow(const KeyedEntries &sorted, const KeyedEntry &entry);
