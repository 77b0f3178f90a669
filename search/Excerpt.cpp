#include "search/Excerpt.h"

#include "search/MatchTerms.h"

namespace search {

namespace {

// Line ends and runs of blanks as single blanks: a row has one line.
QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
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
        while (last + 1 < hits.size() && hits.at(last + 1).start + hits.at(last + 1).length - hits.at(first).start <= length)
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
    for (const WordSpan &span : SplitWords(text))
        if (match.matches(forms.termsOf(text.mid(span.start, span.length))))
            hits << span;
    return hits;
}

Excerpt MakeExcerpt(const QString &text, const MatchTerms &match, WordForms &forms, int length)
{
    const QString line = oneLine(text);
    const QList<WordSpan> hits = FindHits(line, match, forms);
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

} // namespace search
