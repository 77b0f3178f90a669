#pragma once
// What the user typed, as a query on the index. Every word must occur, in
// any inflected form (search/SearchWords.h); words in double quotes must
// occur in that order, next to each other; a trailing "*" makes a word a
// prefix ("wypowiedz*"); a leading "-" keeps out the snippets that hold the
// word or the quoted phrase ("kaucja -zwrot"). A word found in a title weighs
// more than one in the text, so on equal text a title hit comes first.
//
// The index keeps no word positions (they would take more room than the
// text itself): the index finds the snippets that hold every word, and a
// phrase is then checked on the candidate's kept text (QueryPlan::passes,
// run by the index on each candidate that would make the results).
//
// A word ending in "*" stands for at most MaxWildcardTerms words of the
// index (search/SearchWords.h), the most frequent ones that begin so ("a*" would otherwise ask for
// every word beginning with "a" there is); the answer then says the search
// was narrowed.
//
// Xapian's headers must come before Qt's: a source file includes this
// header, or <xapian.h>, first.

#include <xapian.h>

#include "search/IndexedSnippet.h"
#include "search/MatchTerms.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace search {

class WordForms;

// A word or a quoted phrase of the query.
struct QueryPart {
    QStringList words;      // as typed, without quotes, "-" and "*"
    bool phrase = false;    // quoted, or words joined by a hyphen or the like
    bool prefix = false;    // the last word ends in "*"
    bool excluded = false;  // a leading "-"
    bool operator==(const QueryPart &) const = default;
};

QList<QueryPart> ParseQuery(const QString &text);

// Words that must stand next to each other in this order, each given by the
// terms (or the prefix) it may take; or, excluded, must not.
struct Phrase {
    QList<MatchTerms> words;
    bool excluded = false;
};

// Whether consecutive words of text match the phrase's words in order.
bool ContainsPhrase(QStringView text, const QList<MatchTerms> &phrase, WordForms &forms);

struct QueryPlan {
    Xapian::Query query;    // empty (MatchNothing) when nothing is asked for
    MatchTerms hits;        // for excerpts and the preview
    QList<Phrase> phrases;  // checked on each candidate
    QStringList prefixes;   // the words with "*" looked for, folded

    // Whether the snippet holds every phrase asked for, in its title or in
    // its text (never across the two), and none of those excluded.
    bool passes(const IndexedSnippet &snippet, WordForms &forms) const;
};

// The query for the parts. A query of exclusions alone finds nothing.
QueryPlan BuildQuery(const QList<QueryPart> &parts, WordForms &forms);

// Whether more than MaxWildcardTerms words of the index (of its text or of
// its titles) begin with the prefix: the query stood for some of them only.
bool ExpandsPastBound(const Xapian::Database &index, const QString &prefix);

} // namespace search
