/*
 * Turns what the user typed into a Xapian query. ParseQuery splits the text into parts: words,
 * quoted phrases, "-" exclusions and trailing "*" prefixes. BuildQuery maps each part through the
 * word forms to synonym or wildcard queries, joins the wanted parts with AND, takes away excluded
 * single words and adds weight for title hits. Parts of several words become phrases that the
 * query itself does not enforce: QueryPlan::passes checks them on each candidate's title and text.
 */
#include "search/SearchQuery.h" // Xapian first

#include "search/SearchWords.h"
#include "search/SnippetDocument.h"

#include <vector>

namespace search {

namespace {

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
    // Several stars count as one: "kot**" is the prefix "kot".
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
        // Only a star right after the last word makes a prefix: in the quoted "kot *" the body is
        // "kot ", so the word ends at 3 of 4 and there is no prefix.
        part.prefix = last.start + last.length == body.size();
    }
    return part;
}

Xapian::Query termsQuery(const QStringList &terms, const std::string &prefix = {})
{
    std::vector<Xapian::Query> leaves;
    for (const QString &term : terms)
        leaves.emplace_back(prefix + TermBytes(term));
    // OP_SYNONYM matches any of the word's forms and weighs them as one term, so a word with many
    // forms does not outweigh the others.
    return Xapian::Query(Xapian::Query::OP_SYNONYM, leaves.begin(), leaves.end());
}

Xapian::Query wildcard(const QString &folded, const std::string &prefix = {})
{
    // The wildcard expands to at most MaxWildcardTerms terms, keeping the most frequent;
    // ExpandsPastBound tells when some terms were left out.
    return Xapian::Query(Xapian::Query::OP_WILDCARD, prefix + TermBytes(folded), Xapian::termcount(MaxWildcardTerms),
                         Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT);
}

// One part's queries: what it matches, what it adds for a title hit, and
// its phrase; empty when none of its words can be looked for.
struct PartQuery {
    Xapian::Query match;
    Xapian::Query title;
    Phrase phrase;
    QStringList prefixes;
    bool empty = true;
};

PartQuery queryOf(const QueryPart &part, WordForms &forms)
{
    PartQuery out;
    out.phrase.excluded = part.excluded;
    std::vector<Xapian::Query> words, titles;
    for (qsizetype i = 0; i < part.words.size(); ++i) {
        const QString &word = part.words.at(i);
        MatchTerms wordMatch;
        if (part.prefix && i == part.words.size() - 1) {
            const QString folded = FoldWord(word);
            // A prefix with nothing left after folding cannot be looked for, so the part is
            // returned empty.
            if (folded.isEmpty())
                return out;
            words.push_back(wildcard(folded));
            titles.push_back(wildcard(folded, TitlePrefix));
            wordMatch.addPrefix(folded);
            out.prefixes << folded;
        } else {
            const QStringList &terms = forms.termsOf(word);
            if (terms.isEmpty())
                return out; // a word no snippet can hold
            words.push_back(termsQuery(terms));
            titles.push_back(termsQuery(terms, TitlePrefix));
            wordMatch.addTerms(terms);
        }
        // One MatchTerms per word, in order, so the phrase check and the highlighting know which
        // terms stand at each position.
        out.phrase.words << wordMatch;
    }
    if (words.empty())
        return out;
    out.empty = false;
    // Every word of the part must be in the snippet, while a title hit on any one of them adds
    // weight.
    out.match = Xapian::Query(Xapian::Query::OP_AND, words.begin(), words.end());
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
        // A "-" followed by a space is not read as an exclusion; it is read as a token of its own.
        if (all[at] == u'-' && at + 1 < n && !all[at + 1].isSpace()) {
            excluded = true;
            ++at;
        }
        QueryPart part;
        if (all[at] == u'"') {
            // An unclosed quote runs to the end of the text: "\"kot pies" gives the phrase "kot
            // pies".
            const qsizetype close = all.indexOf(u'"', at + 1);
            const qsizetype end = close < 0 ? n : close;
            part = partOf(all.mid(at + 1, end - at - 1), true, excluded);
            at = close < 0 ? n : close + 1;
        } else {
            qsizetype end = at;
            // An unquoted token also stops at a quote, so kot"pies" gives the token kot and then
            // the quoted part pies.
            while (end < n && !all[end].isSpace() && all[end] != u'"')
                ++end;
            part = partOf(all.mid(at, end - at), false, excluded);
            at = end;
        }
        // A token with no words, such as a lone "*", adds no part.
        if (!part.words.isEmpty())
            parts << part;
    }
    return parts;
}

bool ExpandsPastBound(const Xapian::Database &index, const QString &prefix)
{
    // Counts the index terms that begin with the prefix, in body and title forms, and stops once
    // either count passes the wildcard bound.
    const std::string word = TermBytes(prefix);
    for (const std::string &start : {word, std::string(TitlePrefix).append(word)}) {
        Xapian::termcount terms = 0;
        for (auto it = index.allterms_begin(start); it != index.allterms_end(start); ++it)
            if (++terms > Xapian::termcount(MaxWildcardTerms))
                return true;
    }
    return false;
}

bool ContainsPhrase(QStringView text, const QList<MatchTerms> &phrase, WordForms &forms)
{
    const QList<WordSpan> words = SplitWords(text);
    const qsizetype n = phrase.size();
    // Slides a window the length of the phrase over the text's words, matching word by word and
    // moving on at the first miss: a two-word phrase over five words is tried at starts 0 to 3.
    for (qsizetype at = 0; at + n <= words.size(); ++at) {
        qsizetype matched = 0;
        while (matched < n) {
            const WordSpan &word = words.at(at + matched);
            if (!phrase.at(matched).matches(forms.termsOf(text.mid(word.start, word.length))))
                break;
            ++matched;
        }
        if (matched == n)
            return true;
    }
    return false;
}

bool QueryPlan::passes(const IndexedSnippet &snippet, WordForms &forms) const
{
    for (const Phrase &phrase : phrases) {
        const bool found =
            ContainsPhrase(snippet.title, phrase.words, forms) || ContainsPhrase(snippet.text, phrase.words, forms);
        // A wanted phrase must be found and an excluded one must not; a single failing phrase
        // rejects the snippet.
        if (found == phrase.excluded)
            return false;
    }
    return true;
}

QueryPlan BuildQuery(const QList<QueryPart> &parts, WordForms &forms)
{
    QueryPlan plan;
    std::vector<Xapian::Query> wanted, titles, unwanted;
    for (const QueryPart &part : parts) {
        PartQuery q = queryOf(part, forms);
        if (q.empty) {
            if (!part.excluded)
                return {}; // a word that cannot be found: nothing is
            // An excluded part that cannot be found keeps nothing out, so it is dropped.
            continue;
        }
        // The words side by side are checked on the candidates.
        if (q.phrase.words.size() > 1)
            plan.phrases << q.phrase;
        if (part.excluded) {
            // An excluded phrase keeps out only where its words stand together.
            if (q.phrase.words.size() == 1)
                unwanted.push_back(q.match);
            continue;
        }
        wanted.push_back(q.match);
        titles.push_back(q.title);
        // Only wanted parts add prefixes and hits, so excluded words are never marked.
        plan.prefixes << q.prefixes;
        for (const MatchTerms &word : q.phrase.words)
            plan.hits.add(word);
    }
    if (wanted.empty())
        return {};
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
