/*
 * Picks the words of a line worth checking. It first collects the spans to skip, namely "{{ }}"
 * fields and address-like matches, sorted by start. It then walks the line once, jumping over
 * skipped spans, and gathers runs of word characters joined by single joiners. Runs holding a
 * digit or forming a short all-capital abbreviation are dropped. Spans may overlap; the walk only
 * moves forward, so overlapping spans are handled by jumping to whichever end comes later.
 */
#include "lang/SpellingWords.h"

#include <QRegularExpression>

#include <algorithm>

namespace spelling {

namespace {

struct Span {
    int start;
    // Exclusive end, so end - start is the span's length.
    int end; // one past the last character
};

// Combining marks count as word characters so that decomposed accents stay inside the word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark(); }
// Besides the hyphen and ASCII apostrophe, the typographic apostrophe U+2019 also joins.
bool isJoiner(QChar c) { return c == u'-' || c == u'\'' || c == u'\u2019'; }

// Addresses: with a scheme or "www.", an e-mail, or a bare host name under a
// common top-level domain ("norvex.pl").
const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:\b(?:https?|ftp|file)://|\bmailto:|\bwww\.)\S+)"
                       R"(|[\w.%+-]+@[\w-]+(?:\.[\w-]+)+)"
                       R"(|\b[\w-]+(?:\.[\w-]+)*\.(?:pl|com|org|net|eu|gov|edu|info)\b)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The parts of the line no word is taken from: fields and addresses.
QList<Span> skippedSpans(const QString &line)
{
    QList<Span> spans;
    // An unclosed "{{" ends the search, so the rest of the line is checked as usual. For "{{a}}
    // {{b" this yields one span, 0 to 5.
    for (int open = line.indexOf(QLatin1String("{{")); open >= 0;) {
        const int close = line.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0)
            break;
        spans.append({open, close + 2});
        open = line.indexOf(QLatin1String("{{"), close + 2);
    }
    auto matches = addressPattern().globalMatch(line);
    while (matches.hasNext()) {
        const auto m = matches.next();
        spans.append({int(m.capturedStart()), int(m.capturedEnd())});
    }
    // Fields and addresses come from two separate passes and may overlap; the walk needs them
    // ordered by start.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    return spans;
}

bool isShortAbbreviation(QStringView word)
{
    int letters = 0;
    for (QChar c : word) {
        if (c.isLetter()) {
            // Any lower-case letter means the word is not an abbreviation. Only letters are
            // counted: "PESEL" has 5 and is skipped, "POLSKA" has 6 and is checked.
            if (!c.isUpper())
                return false;
            ++letters;
        }
    }
    return letters <= LongestAbbreviation;
}

bool holdsDigit(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

QList<WordSpan> WordsToCheck(const QString &line)
{
    QList<WordSpan> words;
    const QList<Span> skipped = skippedSpans(line);
    qsizetype nextSkip = 0;
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        // Spans ending at or before i can never matter again, since i only grows.
        while (nextSkip < skipped.size() && skipped[nextSkip].end <= i)
            ++nextSkip;
        // i lies inside a skipped span, so the walk jumps to its end.
        if (nextSkip < skipped.size() && skipped[nextSkip].start <= i) {
            i = skipped[nextSkip].end;
            continue;
        }
        if (!isWordChar(line[i])) {
            ++i;
            continue;
        }
        const int start = i;
        // A joiner counts only when a word character follows it. "Bielsko-Biała" stays one word,
        // "ab--cd" gives "ab" and "cd", and a trailing hyphen stays outside the word.
        while (i < n) {
            if (isWordChar(line[i]))
                ++i;
            else if (isJoiner(line[i]) && i + 1 < n && isWordChar(line[i + 1]))
                i += 2;
            else
                break;
        }
        // A word running into a skipped part (an address glued to it) is
        // left out with it.
        if (nextSkip < skipped.size() && skipped[nextSkip].start < i)
            continue;
        const QStringView word = QStringView(line).mid(start, i - start);
        // For example, "A4" is dropped for its digit and "NIP" as an abbreviation, while "Nip" is
        // checked.
        if (!holdsDigit(word) && !isShortAbbreviation(word))
            words.append({start, i - start});
    }
    return words;
}

} // namespace spelling
