// Words as the search sees them, without an index: folding, splitting, the
// word forms from the dictionary, what a typed query asks for, and excerpts.

#include "search/SearchQuery.h" // Xapian first

#include "lang/PolishDictionary.h"
#include "search/Excerpt.h"
#include "search/SearchWords.h"

#include <QtTest>

using namespace search;

// Registering the list type lets parsing_data use QList<QueryPart> as a data column and lets
// QCOMPARE compare whole parse results.
Q_DECLARE_METATYPE(QList<search::QueryPart>)

namespace {

// The flags follow the QueryPart order phrase, prefix, excluded, so part({"x"}) is a plain word
// and part({...}, true, true) is a phrase whose last word is a prefix.
QueryPart part(QStringList words, bool phrase = false, bool prefix = false, bool excluded = false)
{
    return QueryPart{std::move(words), phrase, prefix, excluded};
}

// Turns the spans back into substrings of the given text, so the spans index the text as passed
// and a combining mark stays inside the word it follows.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    for (const WordSpan &span : SplitWords(text))
        words << text.mid(span.start, span.length);
    return words;
}

} // namespace

class TestSearchWords : public QObject {
    Q_OBJECT
private slots:
    void folding_data();
    void folding();
    void splitting_data();
    void splitting();
    void formsMeetAcrossInflectionAndLetters_data();
    void formsMeetAcrossInflectionAndLetters();
    void formsWithoutDictionary();
    void parsing_data();
    void parsing();
    void excerptAroundTheHits();
    void hitsAreLookedForInTheFirstCharactersOnly_data();
    void hitsAreLookedForInTheFirstCharactersOnly();
};

void TestSearchWords::folding_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("folded");
    QTest::newRow("Polish letters") << "Źródło" << "zrodlo";
    // Ł does not decompose into a base letter and a mark, so stripping marks alone would not fold
    // it; the row checks that it still becomes l.
    QTest::newRow("ł has no combining mark") << "ŁÓDŹ" << "lodz";
    QTest::newRow("all of them") << "ąćęłńóśźż" << "acelnoszz";
    // The same word as in the first row, spelled as a plain z followed by a combining mark, must
    // fold to the same result.
    QTest::newRow("decomposed input") << QString::fromUtf8("z\xcc\x81rodlo") << "zrodlo";
    QTest::newRow("other languages") << "Müller Crème" << "muller creme";
    // Folding lowercases letters but keeps other characters, so § and digits pass through
    // unchanged.
    QTest::newRow("digits stay") << "§12a" << "§12a";
}

void TestSearchWords::folding()
{
    QFETCH(QString, word);
    QFETCH(QString, folded);
    QCOMPARE(FoldWord(word), folded);
}

void TestSearchWords::splitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("punctuation") << "Najemca, wpłaci kaucję." << QStringList{"Najemca", "wpłaci", "kaucję"};
    // § and the hyphen both separate words, and § itself is not kept as a word.
    QTest::newRow("hyphen and section sign") << "Kowalska-Nowak §5" << QStringList{"Kowalska", "Nowak", "5"};
    QTest::newRow("line ends and tabs") << "a\r\nb\tc" << QStringList{"a", "b", "c"};
    QTest::newRow("combining mark inside") << QString::fromUtf8("z\xcc\x81rodlo") << QStringList{QString::fromUtf8("z\xcc\x81rodlo")};
    // Separators alone produce an empty list, not an empty word.
    QTest::newRow("nothing") << " ,.- " << QStringList{};
}

void TestSearchWords::splitting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(wordsOf(text), words);
}

void TestSearchWords::formsMeetAcrossInflectionAndLetters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("umowy / umową") << "umowy" << "umową";
    QTest::newRow("najemcy / Najemca") << "najemcy" << "Najemca";
    QTest::newRow("najmu / najem") << "najmu" << "najem";
    QTest::newRow("źródło / zrodlo typed without Polish letters") << "źródło" << "zrodlo";
    QTest::newRow("zrodlo / Źródłem") << "zrodlo" << "Źródłem";
    QTest::newRow("capitals") << "KAUCJA" << "kaucję";
    QTest::newRow("proper name typed in lower case") << "warszawy" << "Warszawie";
}

void TestSearchWords::formsMeetAcrossInflectionAndLetters()
{
    if (!PolishDictionary::instance().available())
        QSKIP("no Polish dictionary (package hunspell-pl)");
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The rows expect different inflected forms and spellings to reach at least one common term
    // through the dictionary's forms.
    WordForms forms(&PolishDictionary::instance());
    MatchTerms match;
    match.addTerms(forms.termsOf(typed));
    QVERIFY2(match.matches(forms.termsOf(stored)),
             qPrintable(forms.termsOf(typed).join(u',') + " / " + forms.termsOf(stored).join(u',')));
    // The folded word always comes first: it is what a prefix is matched on.
    QCOMPARE(forms.termsOf(stored).first(), FoldWord(stored));
}

void TestSearchWords::formsWithoutDictionary()
{
    // Without a dictionary only the folded word is left.
    WordForms forms(nullptr);
    QCOMPARE(forms.termsOf(u"Źródłem"), QStringList{"zrodlem"});
    // A word longer than LongestWord yields no terms at all, not even a folded one.
    QVERIFY(forms.termsOf(QString(LongestWord + 1, u'a')).isEmpty());
}

void TestSearchWords::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QueryPart>>("parts");
    QTest::newRow("words") << "umowy najmu" << QList<QueryPart>{part({"umowy"}), part({"najmu"})};
    QTest::newRow("phrase") << "\"kaucja zwracana\" lokal"
                            << QList<QueryPart>{part({"kaucja", "zwracana"}, true), part({"lokal"})};
    // A quote left open still makes a phrase that runs to the end of the text.
    QTest::newRow("unclosed phrase") << "\"kaucja zwracana" << QList<QueryPart>{part({"kaucja", "zwracana"}, true)};
    QTest::newRow("prefix") << "wypowiedz*" << QList<QueryPart>{part({"wypowiedz"}, false, true)};
    QTest::newRow("prefix in a phrase") << "\"umowa naj*\""
                                        << QList<QueryPart>{part({"umowa", "naj"}, true, true)};
    QTest::newRow("exclusion") << "kaucja -zwrot" << QList<QueryPart>{part({"kaucja"}), part({"zwrot"}, false, false, true)};
    QTest::newRow("excluded phrase") << "-\"zwrot kaucji\""
                                     << QList<QueryPart>{part({"zwrot", "kaucji"}, true, false, true)};
    // A dash counts as exclusion only when it is attached to the next word or quote.
    QTest::newRow("a dash alone is no exclusion") << "kaucja - zwrot"
                                                  << QList<QueryPart>{part({"kaucja"}), part({"zwrot"})};
    // A hyphen inside a word splits it, and the pieces must appear side by side, as a phrase.
    QTest::newRow("hyphenated words side by side") << "Kowalska-Nowak"
                                                   << QList<QueryPart>{part({"Kowalska", "Nowak"}, true)};
    QTest::newRow("a star alone") << "* kaucja" << QList<QueryPart>{part({"kaucja"})};
    // Empty quotes, a lone dash and punctuation give no parts.
    QTest::newRow("punctuation only") << "\"\" - ,." << QList<QueryPart>{};
}

void TestSearchWords::parsing()
{
    QFETCH(QString, text);
    QFETCH(QList<QueryPart>, parts);
    QCOMPARE(ParseQuery(text), parts);
}

void TestSearchWords::excerptAroundTheHits()
{
    WordForms forms(nullptr);
    MatchTerms match;
    match.addTerms({"kaucja"});
    match.addPrefix("zwrac");
    // Every ten x's become nine x's and a blank, so 300 x's give 30 words. The hits start after
    // 300 characters, and an excerpt of 80 must cut text on both sides.
    const QString text = QString(300, u'x').replace(QRegularExpression("(x{9})x"), "\\1 ")
                         + "\nKaucja   zwracana jest w terminie.\n" + QString(300, u'y');
    const Excerpt excerpt = MakeExcerpt(text, match, forms, 80);
    QVERIFY(excerpt.text.startsWith(u'…'));
    QVERIFY(excerpt.text.endsWith(u'…'));
    QVERIFY(excerpt.text.contains("Kaucja zwracana jest")); // one line, one blank
    // "Kaucja" matches the term "kaucja" only after case folding, and "zwracana" matches through
    // the prefix "zwrac".
    QCOMPARE(excerpt.hits.size(), 2);
    QCOMPARE(excerpt.text.mid(excerpt.hits.at(0).start, excerpt.hits.at(0).length), QStringLiteral("Kaucja"));
    QCOMPARE(excerpt.text.mid(excerpt.hits.at(1).start, excerpt.hits.at(1).length), QStringLiteral("zwracana"));

    // Nothing hit: the start of the text.
    const Excerpt start = MakeExcerpt(QStringLiteral("Strony zgodnie oświadczają"), MatchTerms(), forms);
    QCOMPARE(start.text, QStringLiteral("Strony zgodnie oświadczają"));
    QVERIFY(start.hits.isEmpty());
}

void TestSearchWords::hitsAreLookedForInTheFirstCharactersOnly_data()
{
    QTest::addColumn<qsizetype>("at"); // where the hit word starts
    QTest::addColumn<bool>("found");
    // "kaucja" is six letters long, so it ends exactly at MaxHitTextLength. In the next row it
    // runs three characters past the limit.
    QTest::newRow("ends at the bound") << MaxHitTextLength - 6 << true;
    QTest::newRow("crosses the bound") << MaxHitTextLength - 3 << false;
    QTest::newRow("past the bound") << MaxHitTextLength + 10 << false;
}

// A text of megabytes costs what its first characters cost: the excerpt and
// the preview's marks never read past MaxHitTextLength.
void TestSearchWords::hitsAreLookedForInTheFirstCharactersOnly()
{
    QFETCH(qsizetype, at);
    QFETCH(bool, found);
    WordForms forms(nullptr);
    MatchTerms match;
    match.addTerms({"kaucja"});
    // "słowo " is six characters long, and enough copies are cut to at-1 characters plus a blank.
    // For at = 12: three copies, left(11) gives "słowo słowo", and the blank makes 12, so "kaucja"
    // starts at 12.
    const QString words = QStringLiteral("słowo ").repeated(int(at / 6 + 1)).left(at - 1) + u' ';
    // About 1.2 million characters follow the hit, so a search that read the whole text would cost
    // far more than one limited to the first characters.
    const QString text = words + QStringLiteral("kaucja ") + QStringLiteral("dalej ").repeated(200000);
    QCOMPARE(FindHits(text, match, forms).size(), found ? 1 : 0);
    const Excerpt excerpt = MakeExcerpt(text, match, forms);
    QCOMPARE(excerpt.hits.size(), found ? 1 : 0);
    // The excerpt stays short whether or not a hit is found and however long the text is.
    QVERIFY(excerpt.text.size() < 200);
}

// The tests use no widgets, so a non-GUI main is enough.
QTEST_GUILESS_MAIN(TestSearchWords)
#include "tst_searchwords.moc"
