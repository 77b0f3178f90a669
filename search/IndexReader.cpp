#include "search/SearchQuery.h" // Xapian first
#include "search/SnippetDocument.h"

#include "search/IndexReader.h"
#include "lang/PolishDictionary.h"
#include "search/SearchWords.h"

#include <QHash>

#include <optional>

namespace search {

IndexReader::IndexReader(const IndexFolder &folder) : m_folder(folder) {}

IndexReader::~IndexReader() = default;

bool IndexReader::open()
{
    if (!m_index) {
        m_refusal.clear();
        m_index = m_folder.openForReading(&m_refusal);
    }
    return bool(m_index);
}

void IndexReader::reopen()
{
    if (!m_index)
        return;
    try {
        m_index->reopen();
    } catch (const Xapian::Error &) {
        m_index.reset();
    }
}

void IndexReader::close() { m_index.reset(); }

WordForms &IndexReader::forms()
{
    if (!m_forms) {
        PolishDictionary &dictionary = PolishDictionary::instance();
        m_forms = std::make_unique<WordForms>(dictionary.available() ? &dictionary : nullptr);
    }
    return *m_forms;
}

SearchResults IndexReader::search(const QString &text, int limit, const std::function<bool()> &stopped)
{
    if (!open())
        return {};
    try {
        // Another copy of the program may have committed meanwhile.
        m_index->reopen();
        return runQuery(text, limit, stopped);
    } catch (const Xapian::DatabaseModifiedError &) {
        // The builder committed twice since the reader last looked.
    } catch (const Xapian::Error &) {
        // Another copy of the program may have put a compact index in the
        // folder's place: the reader opens it anew.
        m_index.reset();
    }
    try {
        if (!open())
            return {};
        m_index->reopen();
        return runQuery(text, limit, stopped);
    } catch (const Xapian::Error &error) {
        qWarning("search index: %s", error.get_description().c_str());
        m_index.reset();
        SearchResults damaged;
        damaged.damaged = true;
        return damaged;
    }
}

SearchResults IndexReader::runQuery(const QString &text, int limit, const std::function<bool()> &stopped)
{
    SearchResults results;
    QueryPlan plan = BuildQuery(ParseQuery(text), forms());
    if (plan.query.empty())
        return results;
    for (const QString &prefix : plan.prefixes)
        results.narrowed = results.narrowed || ExpandsPastBound(*m_index, prefix);
    Xapian::Enquire enquire(*m_index);
    enquire.set_query(plan.query);
    if (plan.phrases.isEmpty()) {
        const Xapian::MSet found = enquire.get_mset(0, Xapian::doccount(limit));
        for (auto it = found.begin(); it != found.end(); ++it)
            results.snippets << ReadDocument(it.get_document());
    } else {
        results.snippets = withPhrases(enquire, plan, limit, stopped);
    }
    results.hits = std::move(plan.hits);
    return results;
}

// The best candidates are checked for the phrases, best first, until limit
// pass: most often the first few do. Only when too few pass are more
// candidates ranked, up to all of them.
QList<IndexedSnippet> IndexReader::withPhrases(Xapian::Enquire &enquire, const QueryPlan &plan, int limit,
                                               const std::function<bool()> &stopped)
{
    QHash<Xapian::docid, std::optional<IndexedSnippet>> checked; // nothing: it failed
    QList<IndexedSnippet> passed;
    const Xapian::doccount all = std::max<Xapian::doccount>(m_index->get_doccount(), 1);
    for (const Xapian::doccount ranked : {Xapian::doccount(limit) * 4, Xapian::doccount(limit) * 40, all}) {
        const Xapian::MSet found = enquire.get_mset(0, std::min(ranked, all));
        passed.clear();
        for (auto it = found.begin(); it != found.end() && passed.size() < limit; ++it) {
            if (stopped && stopped())
                return passed;
            auto known = checked.find(*it);
            if (known == checked.end()) {
                IndexedSnippet snippet = ReadDocument(it.get_document());
                known = checked.insert(*it, plan.passes(snippet, forms()) ? std::optional(std::move(snippet))
                                                                           : std::nullopt);
            }
            if (*known)
                passed << **known;
        }
        if (passed.size() >= limit || found.size() < std::min(ranked, all) || ranked >= all)
            break;
    }
    return passed;
}

} // namespace search
