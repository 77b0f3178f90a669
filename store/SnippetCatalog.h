#pragma once
// The catalogue of the snippet library: one row per snippet with its key,
// title, where it is filed and its record version, read with one statement
// and without the rich text. Comparing two catalogues tells which snippets
// are new, changed or gone, also when an older client changed the table
// without telling anyone: every change of a row gives it a new record
// version (the database's RDB$RECORD_VERSION, the number of the transaction
// that wrote it). Nothing is created in the database for it.

#include "store/KeyedEntry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace fb {
class Session;
}

struct CatalogRow {
    QString key;
    QString title;
    QString schemaKey;        // GIDS: the schema it was made under
    QString groupKey;         // GIDG without blanks; empty for none
    qint64 recordVersion = 0; // changes with every update of the row
    qint64 storedBytes = -1;  // the stored (compressed) rich text's size; -1 for NULL
};

class SnippetCatalog {
public:
    SnippetCatalog() = default;
    explicit SnippetCatalog(QList<CatalogRow> rows);

    const QList<CatalogRow> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    // The row of a key; nullptr when there is no such snippet.
    const CatalogRow *find(const QString &key) const;

    // What changed from an earlier catalogue to this one.
    struct Difference {
        QStringList added;   // keys new here
        QStringList changed; // keys whose record version differs
        QStringList removed; // keys gone here
        bool isEmpty() const { return added.isEmpty() && changed.isEmpty() && removed.isEmpty(); }
    };
    Difference since(const SnippetCatalog &earlier) const;

private:
    QList<CatalogRow> m_rows;
    QHash<QString, qsizetype> m_index;
};

// Reads the catalogue. On the shared connection (session nullptr) the read
// joins the shared transaction and is committed after it unless a unit of
// work is open; on a private connection it runs in that connection's
// transaction, which is committed after it. Throws StoreError and shows
// nothing, so background work may call it.
SnippetCatalog ReadSnippetCatalog(fb::Session *session = nullptr);

// One snippet's catalogue row, read on the shared connection (committed
// after it unless a unit of work is open); nothing when it is gone. A failed
// read throws StoreError.
std::optional<CatalogRow> ReadCatalogRow(const QString &key);

// A snippet's rich text as stored (compressed), for background work that
// unpacks it itself, one at a time, within the blob ceiling.
struct StoredSnippetText {
    QString key;
    QByteArray stored;      // empty for NULL
    bool oversized = false; // more than the blob ceiling is stored: not read
    QString failure;        // why it could not be read; empty when it was
};

// The stored rich text of the snippets of these keys that still exist, in no
// particular order, read with one statement on the given (private)
// connection and committed after it. When the statement fails for one bad
// blob, the snippets are read one by one and only the bad one carries its
// failure. Throws StoreError when the database cannot be read at all.
QList<StoredSnippetText> ReadStoredSnippetTexts(fb::Session &session, const QStringList &keys);
