// The spelling service: verdicts and suggestions come from its own thread,
// the user's word list is read when the dictionary loads and grows with
// "Dodaj do słownika", and ignored words count as right for the run.

#include "lang/PolishDictionary.h"
#include "lang/SpellingService.h"
#include "lang/UserWordList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSpellingService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void suggestionsForAMisspeltWord();
    void userListReadAtLoad();
    void addedWordGoesToTheFile();
    void ignoredWordIsRightForTheRun();
    void wordListFile();

private:
    std::optional<bool> verdictOf(const QString &word);

    QTemporaryDir m_dir;
    std::unique_ptr<SpellingService> m_service;
};

void TestSpellingService::initTestCase()
{
    if (!QFileInfo::exists(PolishDictionary::folder() + QStringLiteral("/pl_PL.dic")))
        QSKIP("no Polish dictionary (package hunspell-pl)");
    // Written before the dictionary loads in this process.
    QFile file(m_dir.filePath(QStringLiteral("slownik.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Vellumarium\r\n\n  Tessarówka  \n");
    file.close();
    m_service = std::make_unique<SpellingService>(file.fileName());
    QVERIFY(!m_service->isReady());
    m_service->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_service->isReady(), 30000);
    QVERIFY(m_service->isAvailable());
}

std::optional<bool> TestSpellingService::verdictOf(const QString &word)
{
    m_service->request({word});
    [[maybe_unused]] const bool answered = QTest::qWaitFor([&] { return m_service->verdict(word).has_value(); }, 10000);
    return m_service->verdict(word);
}

void TestSpellingService::verdicts_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("known");
    QTest::newRow("inflected") << "najemcy" << true;
    QTest::newRow("inflected, capitalised") << "Umowami" << true;
    QTest::newRow("misspelt") << "umoowa" << false;
    QTest::newRow("without its Polish letters") << "wynajmujacy" << false;
}

void TestSpellingService::verdicts()
{
    QFETCH(QString, word);
    QFETCH(bool, known);
    QCOMPARE(verdictOf(word), std::optional<bool>(known));
    QVERIFY(m_service->isIdle());
}

void TestSpellingService::suggestionsForAMisspeltWord()
{
    const QString word = QStringLiteral("wynajmujacy");
    QVERIFY(!m_service->suggestions(word));
    QSignalSpy arrived(m_service.get(), &SpellingService::suggestionsArrived);
    m_service->requestSuggestions(word);
    QVERIFY(!m_service->isIdle());
    QTRY_VERIFY_WITH_TIMEOUT(m_service->suggestions(word).has_value(), 30000);
    QCOMPARE(arrived.count(), 1);
    const QStringList found = *m_service->suggestions(word);
    QVERIFY2(found.contains(QStringLiteral("wynajmujący")), qPrintable(found.join(u',')));
    QVERIFY(found.size() <= SpellingService::SuggestionLimit);
}

void TestSpellingService::userListReadAtLoad()
{
    QCOMPARE(verdictOf(QStringLiteral("Vellumarium")), std::optional<bool>(true));
    QCOMPARE(verdictOf(QStringLiteral("Tessarówka")), std::optional<bool>(true));
}

void TestSpellingService::addedWordGoesToTheFile()
{
    const QString word = QStringLiteral("Foliantowy");
    QCOMPARE(verdictOf(word), std::optional<bool>(false));
    QSignalSpy changed(m_service.get(), &SpellingService::wordsChanged);
    QCOMPARE(m_service->addWord(word), QString());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_service->verdict(word), std::optional<bool>(true));
    // Its other letter cases are asked again, and the dictionary knows them.
    QCOMPARE(verdictOf(QStringLiteral("FOLIANTOWY")), std::optional<bool>(true));
    QCOMPARE(ReadUserWords(m_service->userWordsFile()),
             (QStringList{"Vellumarium", "Tessarówka", "Foliantowy"}));
}

void TestSpellingService::ignoredWordIsRightForTheRun()
{
    const QString word = QStringLiteral("Kwadratura-Xyz");
    QCOMPARE(verdictOf(word), std::optional<bool>(false));
    m_service->ignore(word);
    QCOMPARE(m_service->verdict(word), std::optional<bool>(true));
    QVERIFY(!ReadUserWords(m_service->userWordsFile()).contains(word));
}

void TestSpellingService::wordListFile()
{
    const QString fileName = m_dir.filePath(QStringLiteral("nowy/folder/slownik.txt"));
    QCOMPARE(ReadUserWords(fileName), QStringList());
    QCOMPARE(AddUserWord(fileName, QStringLiteral("Żółw")), QString());
    QCOMPARE(AddUserWord(fileName, QStringLiteral(" Żółw ")), QString()); // already there
    QCOMPARE(AddUserWord(fileName, QStringLiteral("Łęg")), QString());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("Żółw\nŁęg\n"));

    // A folder where the file should be: the reason comes back, in Polish.
    const QString blocked = m_dir.filePath(QStringLiteral("zajete"));
    QVERIFY(QDir().mkpath(blocked));
    const QString error = AddUserWord(blocked, QStringLiteral("słowo"));
    QVERIFY2(error.startsWith(QStringLiteral("Nie można zapisać słownika użytkownika")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestSpellingService)
#include "tst_spellingservice.moc"
