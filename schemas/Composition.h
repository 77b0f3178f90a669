#pragma once
// Builds the document from the schema list: each listed snippet's rich text
// appended at the end of the document in list order, a first line that
// starts with "§" numbered 1, 2, ... in that order (its heading kept with
// the text that follows it on a printed page), and the range each snippet
// occupies recorded. The text travels straight from the stored RTF
// into the document; the user's clipboard is never touched.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Query;
class RichEdit;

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
    virtual Status read(const QString &key, QByteArray &rtf) = 0;
};

// The snippets as stored in the database (one query object for the whole
// composition). A blob that cannot be inflated (damaged, or unpacking past
// the blob ceiling) is reported by the snippet's title and read as an empty
// text, so the entry stays in the list and the next snippet follows.
class DatabaseSnippetSource : public SnippetTextSource {
public:
    DatabaseSnippetSource();
    ~DatabaseSnippetSource() override;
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
// never takes a composed snippet away.
CompositionResult ComposeSnippets(RichEdit &document, const QStringList &keys, SnippetTextSource &source);

// The keys as they stand after the removals a composition reported.
QStringList KeysAfter(QStringList keys, const QList<int> &removedRows);
