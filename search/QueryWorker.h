#pragma once
// The window's questions, answered on a thread of their own, so that the
// window keeps answering the user however long a question takes (a prefix
// over a large vocabulary, excerpts of large snippets, the hits of a long
// preview). Each question carries a ticket; a newer question makes an older
// one's work stop at its next step, and its answer is never given.

#include "search/Excerpt.h"
#include "search/IndexReader.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>

namespace search {

// The answer to a question: the results with their excerpts.
struct Answer {
    quint64 ticket = 0;
    QList<IndexedSnippet> snippets; // best first; their text is not carried
    QList<Excerpt> excerpts;        // one a snippet; empty where its text was left out
    MatchTerms hits;                // what marks a word as a hit
    bool narrowed = false;          // a word with "*" stood for only some of its words
};

// A piece of a document's text and where it stands there.
struct TextPiece {
    int position = 0;
    QString text;
};

class QueryWorker : public QObject {
    Q_OBJECT
public:
    // latestQuestion, latestHits: the newest tickets given out; work for an
    // older one stops.
    QueryWorker(const IndexFolder &folder, const std::atomic<quint64> &latestQuestion,
                const std::atomic<quint64> &latestHits);

    // On the worker's thread.
    void answer(quint64 ticket, const QString &text, int limit);
    // The hits in the pieces (at most MaxHitTextLength characters of them
    // together), as positions in their document.
    void findHits(quint64 ticket, const QList<TextPiece> &pieces, const MatchTerms &match);
    // The index's files were replaced: it is opened anew at the next question.
    void forgetIndex() { m_reader.close(); }

signals:
    void answered(const search::Answer &answer);
    void hitsFound(quint64 ticket, const QList<search::WordSpan> &hits);
    // The index could not be read: it is to be built again.
    void damaged();

private:
    IndexReader m_reader;
    const std::atomic<quint64> &m_latestQuestion;
    const std::atomic<quint64> &m_latestHits;
};

} // namespace search

Q_DECLARE_METATYPE(search::Answer)
