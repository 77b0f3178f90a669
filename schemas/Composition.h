#pragma once
// Builds the document from the schema list: each listed snippet's rich text
// appended at the end of the document in list order, a first line that
// starts with "§" numbered 1, 2, ... in that order (its heading kept with
// the text that follows it on a printed page), and the range each snippet
// occupies recorded. The text travels straight from the stored RTF
// into the document; the user's clipboard is never touched.

#include "store/SnippetBatch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Query;
class RichEdit;
class SnippetContents;

// Where a composed snippet stands in the document, in the editor's plain-text
// positions.
struct SnippetRange {
    qint32 start = 0;
    qint32 length = 0;
    bool operator==(const SnippetRange &) const = default;
};
using SnippetRanges = QList<SnippetRange>;

// Reads a snippet's rich text by key.
class SnippetTextSource {
public:
    enum class Status {
        Found,   // rtf holds the text (empty for an empty snippet)
        Missing, // no such snippet any more
        // The read failed and has been reported; stop composing. Treating
        // the entry as missing would delete it, and every entry after it
        // that fails the same way, from the list the user may save next.
        Failed,
    };
    virtual ~SnippetTextSource() = default;
    // Told every key of the composition before the first read, so that a
    // source can read them together. False when that read failed and has
    // been reported: nothing is composed.
    virtual bool prefetch(const QStringList &keys)
    {
        Q_UNUSED(keys);
        return true;
    }
    virtual Status read(const QString &key, QByteArray &rtf) = 0;
};

// The snippets as stored in the database, read many at a time
// (store/SnippetContents.h) and, for a database on a server, through the
// content cache of this desk. A text that cannot be inflated (damaged, or
// unpacking past the blob ceiling) is reported by the snippet's title and
// read as an empty text, so the entry stays in the list and the next
// snippet follows.
class DatabaseSnippetSource : public SnippetTextSource {
public:
    // known: rows read a moment ago in the same command (the schema's list
    // with its texts), used without reading them again.
    explicit DatabaseSnippetSource(const SnippetRecords &known = {});
    ~DatabaseSnippetSource() override;
    bool prefetch(const QStringList &keys) override;
    Status read(const QString &key, QByteArray &rtf) override;

private:
    std::unique_ptr<SnippetContents> m_contents;
};

// The same snippets read one statement per key, without the cache: what the
// batched reads are checked against.
class PerKeySnippetSource : public SnippetTextSource {
public:
    PerKeySnippetSource();
    ~PerKeySnippetSource() override;
    Status read(const QString &key, QByteArray &rtf) override;

private:
    std::unique_ptr<Query> m_query;
};

struct CompositionResult {
    SnippetRanges ranges;          // one per composed entry, in list order
    QList<int> removedRows;        // rows deleted for missing snippets, each as the list stood then
    int numbered = 0;              // how many snippets were numbered
    bool complete = true;          // false when a failed read ended the run early
};


// Appends the snippets of these keys, in order, to the end of document,
// which the caller has emptied. Edits made here are kept out of the
// document's undo history and leave it unmodified, so the user's first undo
// never takes a composed snippet away. progress, when given, hears after
// every snippet how many of the keys are done.
using CompositionProgressFn = std::function<void(int done, int total)>;
CompositionResult ComposeSnippets(RichEdit &document, const QStringList &keys, SnippetTextSource &source,
                                  const CompositionProgressFn &progress = {});

// The keys as they stand after the removals a composition reported.
QStringList KeysAfter(QStringList keys, const QList<int> &removedRows);
