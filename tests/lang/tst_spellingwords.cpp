// Which words of a line the spelling check looks at, and which it leaves
// out: numbers, short abbreviations, addresses and fields.

#include "lang/SpellingWords.h"

#include <QtTest>

// A data-driven Qt test: words_data gives rows of a line and the words expected from it, and words
// runs once for each row.
class TestSpellingWords : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
};

void TestSpellingWords::words_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("plain words") << "Umowa najmu lokalu." << QStringList{"Umowa", "najmu", "lokalu"};
    QTest::newRow("Polish letters") << "Wynajmujący zobowiązuje się" << QStringList{"Wynajmujący", "zobowiązuje", "się"};
    QTest::newRow("hyphenated compound is one word") << "Bielsko-Biała, biało-czerwony"
                                                     << QStringList{"Bielsko-Biała", "biało-czerwony"};
    QTest::newRow("dash between words") << "umowa - aneks" << QStringList{"umowa", "aneks"};
    QTest::newRow("apostrophe inside") << "d'Artagnan" << QStringList{"d'Artagnan"};
    // Every token holding a digit is skipped (A4, 2024r., §2, lokal3), so only the last "lokal" is
    // left.
    QTest::newRow("words with digits") << "A4 2024r. §2 lokal3 lokal" << QStringList{"lokal"};
    QTest::newRow("short capitals") << "NIP PESEL REGON KRS A" << QStringList{};
    // All-capital words of up to five letters are left out (NIP, PESEL, NAJEM), while an
    // eleven-letter one like WYNAJMUJĄCY is checked.
    QTest::newRow("long capitals checked") << "WYNAJMUJĄCY NAJEM" << QStringList{"WYNAJMUJĄCY"};
    QTest::newRow("mixed case is a word") << "NIPu ZUS-u" << QStringList{"NIPu", "ZUS-u"};
    QTest::newRow("e-mail") << "pisz na jan.kowalski@firma.com.pl teraz" << QStringList{"pisz", "na", "teraz"};
    QTest::newRow("web address with scheme") << "zob. https://norvex.pl/umowy?id=1 tutaj"
                                             << QStringList{"zob", "tutaj"};
    QTest::newRow("www address") << "strona www.urzad.gov.pl dziś" << QStringList{"strona", "dziś"};
    QTest::newRow("bare host name") << "serwis norvex.pl działa" << QStringList{"serwis", "działa"};
    QTest::newRow("field") << "Najemca {{Imię i nazwisko}} oświadcza" << QStringList{"Najemca", "oświadcza"};
    QTest::newRow("two fields") << "{{Miasto}}, dnia {{Data}} r" << QStringList{"dnia", "r"};
    // Opening braces with no closing pair make no field, so the word after them is still checked.
    QTest::newRow("unclosed field is text") << "Najemca {{Imię" << QStringList{"Najemca", "Imię"};
    // A closing pair before an opening one encloses nothing, so every word around them is checked.
    QTest::newRow("field across lines is not one") << "Nazwa}} i {{ pole" << QStringList{"Nazwa", "i", "pole"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestSpellingWords::words()
{
    QFETCH(QString, line);
    QFETCH(QStringList, checked);
    QStringList found;
    // Each span is an offset and length into the line, so mid turns it back into the text for
    // comparison.
    for (const spelling::WordSpan &w : spelling::WordsToCheck(line))
        found << line.mid(w.start, w.length);
    // Comparing whole lists also checks the order and count of the words found.
    QCOMPARE(found, checked);
}

QTEST_GUILESS_MAIN(TestSpellingWords)
#include "tst_spellingwords.moc"
