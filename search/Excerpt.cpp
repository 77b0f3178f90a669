#include "search/Excerpt.h"

#include "search/MatchTerms.h"

#include <algorithm>

namespace search {

namespace {

bool isBlank(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

// The text on one line (line ends and runs of blanks as single blanks),
// with the hits moved to their places there.
QString oneLine(const QString &text, QList<WordSpan> &hits)
{
    QString out;
    out.reserve(text.size());
    qsizetype next = 0; // the first hit not yet placed
    bool blank = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (isBlank(c)) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        // A hit is a word: it starts on a character that is kept.
        while (next < hits.size() && hits.at(next).start < at)
            ++next;
        if (next < hits.size() && hits.at(next).start == at)
            hits[next++].start = out.size();
        out += c;
    }
    return out;
}

// The first hit of the window of length that holds the most hits.
qsizetype bestWindow(const QList<WordSpan> &hits, int length)
{
    qsizetype best = 0, bestCount = 0, last = 0;
    for (qsizetype first = 0; first < hits.size(); ++first) {
        last = std::max(last, first);
        while (last + 1 < hits.size()
               && hits.at(last + 1).start + hits.at(last + 1).length - hits.at(first).start <= length)
            ++last;
        if (last - first + 1 > bestCount) {
            bestCount = last - first + 1;
            best = first;
        }
    }
    return best;
}

// Moves a cut back to the start of the word it falls into.
qsizetype wordStart(const QString &text, qsizetype at)
{
    while (at > 0 && at < text.size() && !text.at(at - 1).isSpace())
        --at;
    return at;
}

} // namespace

QList<WordSpan> FindHits(QStringView text, const MatchTerms &match, WordForms &forms)
{
    QList<WordSpan> hits;
    if (match.isEmpty())
        return hits;
    text = text.left(MaxHitTextLength);
    for (const WordSpan &span : SplitWords(text))
        if (match.matches(forms.termsOf(text.mid(span.start, span.length))))
            hits << span;
    return hits;
}

Excerpt MakeExcerpt(const QString &whole, QList<WordSpan> hits, int length)
{
    const QString text = whole.left(MaxHitTextLength);
    hits.removeIf([&](const WordSpan &hit) { return hit.start + hit.length > text.size(); });
    std::sort(hits.begin(), hits.end(), [](const WordSpan &a, const WordSpan &b) { return a.start < b.start; });
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    const QString line = oneLine(text, hits);
    qsizetype start = 0;
    if (!hits.isEmpty()) {
        // Some words before the first hit, so it reads as a sentence.
        const WordSpan first = hits.at(bestWindow(hits, length));
        start = wordStart(line, std::max<qsizetype>(0, first.start - length / 5));
        start = std::min(start, first.start);
    }
    qsizetype end = std::min(line.size(), start + length);
    if (end < line.size()) {
        const qsizetype cut = wordStart(line, end);
        if (cut > start)
            end = cut;
    }
    Excerpt out;
    const QString head = start > 0 ? QStringLiteral("…") : QString();
    out.text = head + line.mid(start, end - start).trimmed();
    if (end < line.size())
        out.text += u'…';
    for (const WordSpan &hit : hits)
        if (hit.start >= start && hit.start + hit.length <= end)
            out.hits << WordSpan{hit.start - start + head.size(), hit.length};
    return out;
}

Excerpt MakeExcerpt(const QString &text, const MatchTerms &match, WordForms &forms, int length)
{
    return MakeExcerpt(text, FindHits(text, match, forms), length);
}

} // namespace search
