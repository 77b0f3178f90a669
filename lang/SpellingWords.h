#pragma once
// Which words of a line the spelling check asks the dictionary about.
//
// A word is a run of letters, joined by single hyphens or apostrophes inside
// it ("Bielsko-Biała" is one word: the dictionary knows such compounds and
// checks their parts). Left out, since the dictionary cannot judge them:
// words holding a digit ("A4", "2024r"), abbreviations of up to five capital
// letters ("NIP", "PESEL"), e-mail and web addresses, and whatever stands
// between "{{" and "}}" on the line (a field that the document fills in).

#include <QList>
#include <QString>

namespace spelling {

struct WordSpan {
    int start = 0;  // in the line
    int length = 0;
    bool operator==(const WordSpan &) const = default;
};

// The words to check, in line order.
QList<WordSpan> WordsToCheck(const QString &line);

// The longest abbreviation of capitals that is never checked.
inline constexpr int LongestAbbreviation = 5;

} // namespace spelling
