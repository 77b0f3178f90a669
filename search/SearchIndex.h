#pragma once
// The search index as the user-interface thread sees it: queries answered
// from the committed index at once, while a builder thread (IndexBuilder)
// brings it up to date in the background. Nothing is opened until open():
// the program starts as fast as it did.
//
// Freshness: refresh() asks for a pass (passes never overlap; a request
// during one runs one more after it). The owner asks when the search window
// opens and every 30 s while it is open; this program's own changes to
// snippets (LibraryChanges) ask at once. Ending the application stops a pass
// at the next snippet and waits for it, before the database is shut down.

#include "search/IndexBuilder.h"
#include "search/IndexedSnippet.h"
#include "search/MatchTerms.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;
class QTimer;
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
};

class SearchIndex : public QObject {
    Q_OBJECT
public:
    explicit SearchIndex(QObject *parent = nullptr);
    ~SearchIndex() override;

    // Finds the folder of the shared connection's database (its identity is
    // read there), opens what is committed in it and starts the builder
    // thread with a connection of its own. Throws StoreError when the
    // identity cannot be read. A second call does nothing.
    void open();
    bool isOpen() const { return m_thread != nullptr; }
    // The folder given explicitly (tests, benchmarks): as open(), without
    // reading the identity.
    void openFolder(const IndexFolder &folder);

    void refresh();
    // Stops a pass at the next snippet and waits for the thread; nothing is
    // built afterwards.
    void stop();

    struct State {
        bool building = false; // a pass is running or waiting
        int done = 0;          // of the pass's snippets to index
        int total = 0;
        bool busy = false;     // another copy of the program writes the index
        QString failure;       // why the last pass failed; empty when it did not
    };
    State state() const { return m_state; }
    // True while the index may lack snippets: never completed yet, or a pass
    // that indexes snippets is running.
    bool isPartial() const;

    // The best limit snippets for what the user typed; none when the index
    // has nothing yet or the text asks for nothing. Uses the dictionary
    // (waits for it when it is still loading).
    SearchResults search(const QString &text, int limit);

    // The word forms of this thread, for excerpts and highlighting.
    WordForms &forms();

signals:
    void stateChanged();
    // More is committed: a query may find more now.
    void indexChanged();

private:
    void startPass();
    void passFinished(IndexBuilder::Outcome outcome, const QString &reason);
    void builderCommitted();
    bool ensureReader();
    SearchResults runQuery(const QString &text, int limit);
    QList<IndexedSnippet> withPhrases(Xapian::Enquire &enquire, const QueryPlan &plan, int limit);

    std::unique_ptr<IndexFolder> m_folder;
    std::unique_ptr<Xapian::Database> m_reader;
    std::unique_ptr<WordForms> m_forms;
    QThread *m_thread = nullptr;
    IndexBuilder *m_builder = nullptr;
    QTimer *m_retry = nullptr;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    bool m_pending = false;
    bool m_completedOnce = false;
    State m_state;
};

} // namespace search
