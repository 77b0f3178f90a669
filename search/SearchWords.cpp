/*
 * Turns text into the terms that the index and queries share. SplitWords cuts a text into spans of
 * word characters, and FoldWord lower-cases a word and strips its diacritics. WordForms::termsOf
 * joins the folded word with its folded dictionary stems and caches the list under the word as
 * written.
 */
#include "search/SearchWords.h"

#include "lang/PolishDictionary.h"

namespace search {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark(); }

// Letters whose stroke is not a combining mark, so decomposition leaves them.
QChar plainLetter(QChar c)
{
    switch (c.unicode()) {
    case u'ł': return u'l';
    case u'đ': return u'd';
    case u'ø': return u'o';
    case u'ħ': return u'h';
    default: return c;
    }
}

// A cache that grew past this is started again: a runaway library of
// random words must not hold the memory for good.
constexpr qsizetype CacheLimit = 200000;

} // namespace

QString FoldWord(QStringView word)
{
    // Form D splits a letter such as "ó" into "o" plus a combining mark, and the loop below drops
    // the mark; "ł" has no such split, so plainLetter maps it.
    const QString decomposed = word.toString().toLower().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (!c.isMark())
            folded += plainLetter(c);
    return folded;
}

QList<WordSpan> SplitWords(QStringView text)
{
    QList<WordSpan> words;
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (at < n) {
        while (at < n && !isWordChar(text[at]))
            ++at;
        const qsizetype start = at;
        while (at < n && isWordChar(text[at]))
            ++at;
        if (at > start)
            words.append({start, at - start});
    }
    return words;
}

WordForms::WordForms(PolishDictionary *dictionary) : m_dictionary(dictionary) {}

const QStringList &WordForms::termsOf(QStringView word)
{
    const auto found = m_cache.find(word);
    if (found != m_cache.end())
        return found->second;
    // The whole cache is emptied at once, not trimmed, so it holds at most CacheLimit words plus
    // the one being added.
    if (qsizetype(m_cache.size()) >= CacheLimit)
        m_cache.clear();
    const QString key = word.toString();

    QStringList terms;
    // An empty word, or one longer than LongestWord, gets an empty list; that list is cached too.
    if (!key.isEmpty() && key.size() <= LongestWord) {
        terms << FoldWord(key);
        if (m_dictionary) {
            QStringList stems = m_dictionary->stems(key);
            // Only a word starting in lower case that has no stems is retried capitalised, so
            // "warszawy" is also looked up as "Warszawy".
            if (stems.isEmpty() && key.front().isLower())
                stems = m_dictionary->stems(key.front().toUpper() + key.mid(1));
            for (const QString &stem : stems) {
                const QString folded = FoldWord(stem);
                if (!folded.isEmpty() && !terms.contains(folded))
                    terms << folded;
            }
        }
    }
    // unordered_map keeps its nodes in place when others are inserted, so the returned reference
    // stays valid until the cache is cleared.
    return m_cache.emplace(key, std::move(terms)).first->second;
}

} // namespace search
