#pragma once
// The search index as the user-interface thread sees it: questions answered
// from the committed index on a query thread (QueryWorker), while a builder
// thread (IndexBuilder) brings it up to date in the background. Nothing is
// opened until open(): the program starts as fast as it did.
//
// Freshness: refresh() asks for a pass (passes never overlap; a request
// during one runs one more after it). The owner asks when the search window
// opens and every 30 s while it is open; this program's own changes to
// snippets (LibraryChanges) ask at once. Ending the application stops a pass
// at the next snippet and waits for it, before the database is shut down.

#include "search/IndexBuilder.h"
#include "search/IndexReader.h"
#include "search/IndexedSnippet.h"
#include "search/MatchTerms.h"
#include "search/QueryWorker.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;
class QTimer;

namespace search {

class WordForms;

class SearchIndex : public QObject {
    Q_OBJECT
public:
    explicit SearchIndex(QObject *parent = nullptr);
    ~SearchIndex() override;

    // Finds the folder of the shared connection's database (its identity is
    // read there), opens what is committed in it and starts the builder
    // thread with a connection of its own, and the query thread. Throws
    // StoreError when the identity cannot be read. A second call does
    // nothing.
    void open();
    bool isOpen() const { return m_thread != nullptr; }
    // The folder given explicitly (tests, benchmarks): as open(), without
    // reading the identity.
    void openFolder(const IndexFolder &folder);

    void refresh();
    // Stops a pass at the next snippet and waits for the threads; nothing is
    // built or answered afterwards.
    void stop();

    struct State {
        bool building = false; // a pass is running or waiting
        int done = 0;          // of the pass's snippets to index
        int total = 0;
        bool busy = false;     // another copy of the program writes the index
        QString failure;       // why the last pass failed; empty when it did not
        QString refused;       // why the folder cannot be used; empty when it can
    };
    State state() const { return m_state; }
    // True while the index may lack snippets: never completed yet, or a pass
    // that indexes snippets is running.
    bool isPartial() const;

    // The best limit snippets for what the user typed, on this thread; none
    // when the index has nothing yet or the text asks for nothing. Uses the
    // dictionary (waits for it when it is still loading).
    SearchResults search(const QString &text, int limit);

    // The same question on the query thread, the results' excerpts made
    // there too: answered() brings the answer of the ticket returned. A
    // newer question stops an older one's work; its answer never comes.
    quint64 ask(const QString &text, int limit);
    // The hits among pieces of a document's text, found on the query
    // thread: hitsFound() brings them. A newer call stops an older one.
    quint64 findHits(const QList<TextPiece> &pieces, const MatchTerms &match);
    // Stops whatever the query thread does: no answer or hits come for the
    // tickets given so far.
    void dropQuestions();

    // The word forms of this thread.
    WordForms &forms();

signals:
    void stateChanged();
    // More is committed: a query may find more now.
    void indexChanged();
    void answered(const search::Answer &answer);
    void hitsFound(quint64 ticket, const QList<search::WordSpan> &hits);

private:
    void startPass();
    void passFinished(IndexBuilder::Outcome outcome, const QString &reason);
    void builderCommitted();

    std::unique_ptr<IndexFolder> m_folder;
    std::unique_ptr<IndexReader> m_reader;
    QThread *m_thread = nullptr;
    IndexBuilder *m_builder = nullptr;
    QThread *m_queryThread = nullptr;
    QueryWorker *m_worker = nullptr;
    std::atomic<quint64> m_questions{0};
    std::atomic<quint64> m_hitSearches{0};
    QTimer *m_retry = nullptr;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    bool m_pending = false;
    State m_state;
};

} // namespace search
