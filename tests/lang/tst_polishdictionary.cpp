// The Polish dictionary: spelling, suggestions and word forms, with the
// dictionary's own 8-bit encoding kept inside.

#include "lang/PolishDictionary.h"

#include <QtTest>

// Every slot uses the one shared dictionary instance, so a word added in one slot stays known in
// the slots after it.
class TestPolishDictionary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void spelling_data();
    void spelling();
    void stems_data();
    void stems();
    void suggestionsForAMisspeltWord();
    void addedWordsAreKnown();
};

void TestPolishDictionary::initTestCase()
{
    // ready() is asserted right after available(), so the slots below expect loading to be
    // finished by then.
    PolishDictionary::instance().startLoading();
    if (!PolishDictionary::instance().available())
        QSKIP(qPrintable(QStringLiteral("no Polish dictionary in %1 (package hunspell-pl)")
                             .arg(PolishDictionary::folder())));
    QVERIFY(PolishDictionary::instance().ready());
}

void TestPolishDictionary::spelling_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("known");
    QTest::newRow("plain") << "umowa" << true;
    QTest::newRow("inflected with Polish letters") << "umową" << true;
    QTest::newRow("capitalised") << "Najemca" << true;
    QTest::newRow("all capitals") << "NAJEMCA" << true;
    QTest::newRow("ź, ó, ł") << "źródło" << true;
    QTest::newRow("misspelt") << "umoowa" << false;
    // The same letters without their Polish marks form a different, unknown word.
    QTest::newRow("folded letters are another word") << "zrodlo" << false;
    // A character that the dictionary's 8-bit encoding lacks makes the whole word unknown.
    QTest::newRow("outside the dictionary's letters") << QString::fromUtf8("umowa☃") << false;
    QTest::newRow("empty") << "" << false;
}

void TestPolishDictionary::spelling()
{
    QFETCH(QString, word);
    QFETCH(bool, known);
    QCOMPARE(PolishDictionary::instance().knows(word), known);
}

void TestPolishDictionary::stems_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("stem");
    QTest::newRow("najmu") << "najmu" << "najem";
    QTest::newRow("najemcy") << "najemcy" << "najemca";
    QTest::newRow("Najemca, capitalised") << "Najemca" << "najemca";
    QTest::newRow("umową") << "umową" << "umowa";
    QTest::newRow("umowy, one of several") << "umowy" << "umowa";
    QTest::newRow("lokalu") << "lokalu" << "lokal";
    QTest::newRow("mieszkalnego") << "mieszkalnego" << "mieszkalny";
}

void TestPolishDictionary::stems()
{
    QFETCH(QString, word);
    QFETCH(QString, stem);
    const QStringList found = PolishDictionary::instance().stems(word);
    QVERIFY2(found.contains(stem), qPrintable(found.join(u',')));
    // A string with no known form gives an empty list, not an error.
    QVERIFY(PolishDictionary::instance().stems(QStringLiteral("qwxzt")).isEmpty());
}

void TestPolishDictionary::suggestionsForAMisspeltWord()
{
    const QStringList found = PolishDictionary::instance().suggestions(QStringLiteral("wynajmujacy"));
    // The suggestion restores the Polish letters the misspelt word lacks.
    QVERIFY2(found.contains(QStringLiteral("wynajmujący")), qPrintable(found.join(u',')));
    QVERIFY(found.size() <= 6);
}

void TestPolishDictionary::addedWordsAreKnown()
{
    const QString word = QStringLiteral("Vellumarowy");
    // Unknown first, so that the addition is what makes knows() true.
    QVERIFY(!PolishDictionary::instance().knows(word));
    PolishDictionary::instance().addWord(word);
    QVERIFY(PolishDictionary::instance().knows(word));
}

QTEST_GUILESS_MAIN(TestPolishDictionary)
#include "tst_polishdictionary.moc"
