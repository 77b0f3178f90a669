#pragma once
// The words of a text that a query hit, and a short piece of the text around
// the best of them for a result row. Both read at most the first
// MaxHitTextLength characters of a text: a snippet of megabytes costs no
// more than one of a hundred kilobytes.

#include "search/SearchWords.h"

#include <QList>
#include <QString>

namespace search {

class MatchTerms;

// The most characters of a snippet's text that excerpts and the preview's
// highlighting read.
inline constexpr qsizetype MaxHitTextLength = 100000;

// Where the hits stand in text (its first MaxHitTextLength characters).
QList<WordSpan> FindHits(QStringView text, const MatchTerms &match, WordForms &forms);

struct Excerpt {
    QString text;         // on one line, "…" where it was cut
    QList<WordSpan> hits; // in text
};

// About length characters of text on one line around the place where the
// most hits (spans of words in text) stand close together; the start of the
// text when nothing hit.
Excerpt MakeExcerpt(const QString &text, QList<WordSpan> hits, int length = 160);
// The same, finding the hits first.
Excerpt MakeExcerpt(const QString &text, const MatchTerms &match, WordForms &forms, int length = 160);

} // namespace search
