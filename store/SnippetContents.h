#pragma once
// The stored texts of the snippets a composition needs, read as cheaply as
// the link allows: the rows' stamps (title, record version, size) a chunk of
// keys per statement, then the texts the content cache (store/ContentCache.h)
// does not hold at that version, grouped by size. The rows come with their
// titles, so one pass serves both the schema list and the document.

#include "store/SnippetBatch.h"

#include <QSet>

class ContentCache;

class SnippetContents {
public:
    // Without a cache (nullptr) every text is read from the database.
    explicit SnippetContents(ContentCache *cache);

    // Rows read earlier in the same command (a schema's list read with its
    // titles and texts): they are used as they are, not read again.
    void adopt(const SnippetRecords &rows);

    // Makes the row and stored text of each key that exists at hand. Keys
    // whose snippet does not exist get no row. False when a read failed (it
    // has been shown); what was read before stays.
    bool fetch(const QStringList &keys);

    // After fetch: the row of key (its stored text, or why it cannot be
    // had), nullptr when there is no such snippet.
    const SnippetRecord *row(const QString &key) const;
    const SnippetRecords &rows() const { return m_rows; }

    // What the reads did, for benchmarks and tests.
    struct Counts {
        int fromCache = 0; // texts the cache gave
        int read = 0;      // texts read from the database
        int stamped = 0;   // rows read without their text
    };
    Counts counts() const { return m_counts; }

private:
    bool readAll(const QStringList &keys);
    bool readStamps(const QStringList &keys);
    void takeFromCache(const QStringList &keys);
    bool readTexts(const SnippetRecords &stamped);

    ContentCache *m_cache;
    SnippetRecords m_rows;
    QSet<QString> m_absent; // asked for and not in the database
    Counts m_counts;
};
