#pragma once
// Words as the search sees them. A text falls into words (runs of letters and
// digits); every word stands in the index, and in a query, for a few terms:
// the word itself and its dictionary forms, all in lower case with the
// diacritics taken off, so that "umową", "umowy" and "UMOWA" meet in
// "umowa", and "źródło" and an old "zrodlo" typed without Polish letters
// meet in "zrodlo".

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <unordered_map>

class PolishDictionary;

namespace search {

// Lower case without diacritics: "Źródło" -> "zrodlo", "ŁÓDŹ" -> "lodz".
QString FoldWord(QStringView word);

// Where a word stands in a text.
struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const WordSpan &) const = default;
};

// The words of a text: runs of letters, digits and combining marks, so
// "Kowalska-Nowak" and "§5" give "Kowalska", "Nowak" and "5".
QList<WordSpan> SplitWords(QStringView text);

// The most words of the index one word with "*" stands for in a query: the
// most frequent of those it begins (search/SearchQuery.h).
inline constexpr int MaxWildcardTerms = 1000;

// Words longer than this are not words anybody searches for (a run of
// base64, say) and would pass the index's limit on a term's length.
inline constexpr qsizetype LongestWord = 60;

// The terms of words, remembered per word: the dictionary answers in about
// 12 µs under one lock for the whole process, and a library repeats its
// words endlessly. One per thread; not thread-safe itself.
class WordForms {
public:
    // dictionary nullptr: the folded word alone.
    explicit WordForms(PolishDictionary *dictionary);

    // The folded word first, then its folded dictionary forms, each once.
    // A word the dictionary does not know in the case it is written in is
    // also asked capitalised ("warszawy" -> "Warszawy"), since a query is
    // typed in lower case. Empty for a word over LongestWord.
    const QStringList &termsOf(QStringView word);

private:
    // Looked up by the word's view, so that a word met again costs no copy.
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(QStringView word) const noexcept { return qHash(word); }
    };
    PolishDictionary *m_dictionary;
    std::unordered_map<QString, QStringList, ViewHash, std::equal_to<>> m_cache;
};

} // namespace search
