/*
 * Answers questions and hit searches on the query thread with a reader of its own. Each call
 * compares its ticket with the newest one the window gave out, and stops at its next step once a
 * newer ticket exists, so no signal comes for the older one.
 */
#include "search/QueryWorker.h"

#include "search/SearchWords.h"

namespace search {

QueryWorker::QueryWorker(const IndexFolder &folder, const std::atomic<quint64> &latestQuestion,
                         const std::atomic<quint64> &latestHits)
    : m_reader(folder), m_latestQuestion(latestQuestion), m_latestHits(latestHits)
{
}

void QueryWorker::answer(quint64 ticket, const QString &text, int limit)
{
    // The atomic is read anew at each call, so a question asked meanwhile on the window's thread
    // stops the search, the excerpt loop and the final emit.
    const auto superseded = [&] { return ticket != m_latestQuestion.load(); };
    if (superseded())
        return;
    SearchResults results = m_reader.search(text, limit, superseded);
    if (results.damaged)
        emit damaged();
    Answer answer;
    answer.ticket = ticket;
    answer.hits = results.hits;
    answer.narrowed = results.narrowed;
    for (IndexedSnippet &snippet : results.snippets) {
        if (superseded())
            return;
        answer.excerpts << (snippet.textLeftOut ? Excerpt{} : MakeExcerpt(snippet.text, results.hits, m_reader.forms()));
        // The text is dropped once its excerpt is made, so the answer carries no snippet text.
        snippet.text.clear();
        answer.snippets << std::move(snippet);
    }
    if (!superseded())
        emit answered(answer);
}

void QueryWorker::findHits(quint64 ticket, const QList<TextPiece> &pieces, const MatchTerms &match)
{
    const auto superseded = [&] { return ticket != m_latestHits.load(); };
    QList<WordSpan> hits;
    qsizetype read = 0;
    for (const TextPiece &piece : pieces) {
        if (superseded() || read >= MaxHitTextLength)
            break;
        // The cap holds across all pieces together: with a cap of 100 and pieces of 60 and 70
        // characters, the second is cut to 40 and a third is not read.
        const QStringView text = QStringView(piece.text).left(MaxHitTextLength - read);
        read += text.size();
        for (const WordSpan &hit : FindHits(text, match, m_reader.forms()))
            hits << WordSpan{piece.position + hit.start, hit.length};
    }
    if (!superseded())
        emit hitsFound(ticket, hits);
}

} // namespace search
