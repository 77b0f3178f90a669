#pragma once
// What the user typed, as a query on the index. Every word must occur, in
// any inflected form (search/SearchWords.h); words in double quotes must
// occur in that order, next to each other; a trailing "*" makes a word a
// prefix ("wypowiedz*"); a leading "-" keeps out the snippets that hold the
// word or the quoted phrase ("kaucja -zwrot"). A word found in a title weighs
// more than one in the text, so on equal text a title hit comes first.

//
// Xapian's headers must come before Qt's: a source file includes this
// header, or <xapian.h>, first.

#include <xapian.h>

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

struct QueryPlan {
    Xapian::Query query; // empty (MatchNothing) when nothing is asked for
    MatchTerms hits;     // for excerpts and the preview
};

// The query for the parts. A query of exclusions alone finds nothing. A
// prefix inside a phrase is expanded over the index's terms (the most
// frequent first), since the index's phrase matching takes words only.
QueryPlan BuildQuery(const QList<QueryPart> &parts, WordForms &forms, const Xapian::Database &index);

} // namespace search
