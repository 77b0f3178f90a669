#pragma once
// The committed index as one thread reads it: queries answered from what
// the builder (IndexBuilder) has committed so far. A reader belongs to the
// thread that uses it: the index's objects and the word forms are not
// shared between threads, so the window's query thread has a reader of its
// own.

#include "search/IndexFolder.h"
#include "search/IndexedSnippet.h"
#include "search/MatchTerms.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Xapian {
class Database;
class Enquire;
}

namespace search {

class WordForms;
struct QueryPlan;

struct SearchResults {
    QList<IndexedSnippet> snippets; // best first
    MatchTerms hits;                // what marks a word of theirs as a hit
    bool narrowed = false;          // a word with "*" stood for only some of the words it begins
    bool damaged = false;           // the index could not be read: it is to be built again
};

class IndexReader {
public:
    explicit IndexReader(const IndexFolder &folder);
    ~IndexReader();

    // Opens what is committed, when it is not open; false when there is
    // nothing to read yet (or the folder is refused: refusal() says why).
    bool open();
    bool isOpen() const { return bool(m_index); }
    QString refusal() const { return m_refusal; }
    // Sees what has been committed since; the index opened anew when its
    // files were replaced.
    void reopen();
    // Forgets the open index (its files were replaced).
    void close();

    // The best limit snippets for what the user typed; none when the index
    // has nothing yet or the text asks for nothing. stopped, asked now and
    // then, ends the work early (a newer question came): what was found so
    // far is given back. Uses the dictionary (waits for it when it is still
    // loading).
    SearchResults search(const QString &text, int limit, const std::function<bool()> &stopped = {});

    // The word forms of this reader's thread, for excerpts and highlighting.
    WordForms &forms();

private:
    SearchResults runQuery(const QString &text, int limit, const std::function<bool()> &stopped);
    QList<IndexedSnippet> withPhrases(Xapian::Enquire &enquire, const QueryPlan &plan, int limit,
                                      const std::function<bool()> &stopped);

    IndexFolder m_folder;
    std::unique_ptr<Xapian::Database> m_index;
    std::unique_ptr<WordForms> m_forms;
    QString m_refusal;
};

} // namespace search
