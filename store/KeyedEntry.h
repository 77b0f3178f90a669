#pragma once
// A stored record as the lists show it: the title the user sees and the key
// of the record it stands for (a snippet's, schema's or group's GID). What
// the store reads for a list comes back as these.
//
// Where a command compares whole entry texts (the older clients kept "title,
// character 255, key" as one text), it compares the joined form:
//   KeyedEntry e{title, key};
//   e.joined()                          // title + KeySeparator + key
//   KeyedEntry::fromJoined(text)        // back again; no separator: all title
//   a == b                              // same title and same key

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

