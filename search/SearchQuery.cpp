#include "search/SearchQuery.h" // Xapian first

#include "search/SearchWords.h"
#include "search/SnippetDocument.h"

#include <algorithm>
#include <vector>

namespace search {

namespace {

// A prefix stands for at most this many words, the most frequent ones: a
// prefix of one or two letters would otherwise expand to thousands.
constexpr Xapian::termcount PrefixExpansion = 200;
// Inside a phrase a prefix is expanded by hand, to fewer words.
constexpr int PhrasePrefixExpansion = 50;

QStringList wordsOf(QStringView text)
{
    QStringList words;
    for (const WordSpan &span : SplitWords(text))
        words << text.mid(span.start, span.length).toString();
    return words;
}

// A token or a quoted phrase: its words, and whether it ends in a prefix mark.
QueryPart partOf(QStringView text, bool quoted, bool excluded)
{
    QueryPart part;
    part.excluded = excluded;
    QStringView body = text.trimmed();
    bool star = false;
    while (body.endsWith(u'*')) {
        body.chop(1);
        star = true;
    }
    part.words = wordsOf(body);
    // "Kowalska-Nowak" asks for both words side by side, as typed.
    part.phrase = quoted || part.words.size() > 1;
    // The mark makes a prefix of the word it follows directly.
    if (star && !part.words.isEmpty()) {
        const WordSpan last = SplitWords(body).last();
        part.prefix = last.start + last.length == body.size();
    }
    return part;
}

Xapian::Query termsQuery(Xapian::Query::op op, const QStringList &terms, const std::string &prefix = {})
{
    std::vector<Xapian::Query> leaves;
    for (const QString &term : terms)
        leaves.emplace_back(prefix + TermBytes(term));
    return Xapian::Query(op, leaves.begin(), leaves.end());
}

Xapian::Query wildcard(const QString &folded, const std::string &prefix = {})
{
    return Xapian::Query(Xapian::Query::OP_WILDCARD, prefix + TermBytes(folded), PrefixExpansion,
                         Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT);
}

// The index's words that begin with folded, the most frequent first.
QStringList expansionOf(const QString &folded, const Xapian::Database &index)
{
    const std::string start = TermBytes(folded);
    std::vector<std::pair<Xapian::doccount, std::string>> found;
    for (auto t = index.allterms_begin(start); t != index.allterms_end(start); ++t)
        found.emplace_back(t.get_termfreq(), *t);
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList terms;
    for (const auto &[frequency, term] : found) {
        if (terms.size() >= PhrasePrefixExpansion)
            break;
        terms << QString::fromStdString(term);
    }
    return terms;
}

// One part's queries: what it matches, and what it adds for a title hit.
struct PartQuery {
    Xapian::Query match;
    Xapian::Query title;
    bool empty = true;
};

PartQuery queryOf(const QueryPart &part, WordForms &forms, const Xapian::Database &index, MatchTerms *hits)
{
    PartQuery out;
    std::vector<Xapian::Query> words, titles, positional;
    for (qsizetype i = 0; i < part.words.size(); ++i) {
        const QString &word = part.words.at(i);
        if (part.prefix && i == part.words.size() - 1) {
            const QString folded = FoldWord(word);
            if (folded.isEmpty())
                continue;
            words.push_back(wildcard(folded));
            titles.push_back(wildcard(folded, TitlePrefix));
            if (part.phrase)
                positional.push_back(termsQuery(Xapian::Query::OP_OR, expansionOf(folded, index)));
            if (hits)
                hits->addPrefix(folded);
            continue;
        }
        const QStringList &terms = forms.termsOf(word);
        if (terms.isEmpty())
            continue;
        words.push_back(termsQuery(Xapian::Query::OP_SYNONYM, terms));
        titles.push_back(termsQuery(Xapian::Query::OP_SYNONYM, terms, TitlePrefix));
        positional.push_back(termsQuery(Xapian::Query::OP_OR, terms));
        if (hits)
            hits->addTerms(terms);
    }
    if (words.empty())
        return out;
    out.empty = false;
    out.match = Xapian::Query(Xapian::Query::OP_AND, words.begin(), words.end());
    if (part.phrase && positional.size() > 1) {
        // Weighed by its words, matched by their order.
        const Xapian::Query order(Xapian::Query::OP_PHRASE, positional.begin(), positional.end());
        out.match = Xapian::Query(Xapian::Query::OP_FILTER, out.match, order);
    }
    out.title = Xapian::Query(Xapian::Query::OP_OR, titles.begin(), titles.end());
    return out;
}

} // namespace

QList<QueryPart> ParseQuery(const QString &text)
{
    QList<QueryPart> parts;
    const QStringView all(text);
    qsizetype at = 0;
    const qsizetype n = all.size();
    while (at < n) {
        while (at < n && all[at].isSpace())
            ++at;
        if (at >= n)
            break;
        bool excluded = false;
        if (all[at] == u'-' && at + 1 < n && !all[at + 1].isSpace()) {
            excluded = true;
            ++at;
        }
        QueryPart part;
        if (all[at] == u'"') {
            const qsizetype close = all.indexOf(u'"', at + 1);
            const qsizetype end = close < 0 ? n : close;
            part = partOf(all.mid(at + 1, end - at - 1), true, excluded);
            at = close < 0 ? n : close + 1;
        } else {
            qsizetype end = at;
            while (end < n && !all[end].isSpace() && all[end] != u'"')
                ++end;
            part = partOf(all.mid(at, end - at), false, excluded);
            at = end;
        }
        if (!part.words.isEmpty())
            parts << part;
    }
    return parts;
}

QueryPlan BuildQuery(const QList<QueryPart> &parts, WordForms &forms, const Xapian::Database &index)
{
    QueryPlan plan;
    std::vector<Xapian::Query> wanted, titles, unwanted;
    for (const QueryPart &part : parts) {
        const PartQuery q = queryOf(part, forms, index, part.excluded ? nullptr : &plan.hits);
        if (q.empty)
            continue;
        if (part.excluded) {
            unwanted.push_back(q.match);
        } else {
            wanted.push_back(q.match);
            titles.push_back(q.title);
        }
    }
    if (wanted.empty()) {
        plan.hits = MatchTerms();
        return plan;
    }
    Xapian::Query query(Xapian::Query::OP_AND, wanted.begin(), wanted.end());
    if (!unwanted.empty())
        query = Xapian::Query(Xapian::Query::OP_AND_NOT, query,
                              Xapian::Query(Xapian::Query::OP_OR, unwanted.begin(), unwanted.end()));
    // Matches nothing of its own: it only adds weight where a title holds
    // the words.
    plan.query = Xapian::Query(Xapian::Query::OP_AND_MAYBE, query,
                               Xapian::Query(Xapian::Query::OP_OR, titles.begin(), titles.end()));
    return plan;
}

} // namespace search
