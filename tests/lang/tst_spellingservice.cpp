// The spelling service: verdicts and suggestions come from its own thread,
// the user's word list is read when the dictionary loads and grows with
// "Dodaj do słownika", and ignored words count as right for the run. Its
// thread never keeps the program from ending, whatever the list is.

#include "core/FileNotes.h"
#include "lang/PolishDictionary.h"
#include "lang/SpellingService.h"
#include "lang/UserWordList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// A single service, started in initTestCase() with a prepared word list, serves the verdict,
// suggestion, list and ignore slots. The FIFO and large-list slots build a service of their own
// for each row.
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
    void listThatCannotBeReadIsNoted_data();
    void listThatCannotBeReadIsNoted();
    void endIsPromptWhateverTheList_data();
    void endIsPromptWhateverTheList();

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
    // The list is written before the service starts, so it is present when the dictionary loads.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Holds a CRLF line ending, a blank line and a word padded with spaces. The later checks show
    // that blank lines are dropped and words are trimmed.
    file.write("Vellumarium\r\n\n  Tessarówka  \n");
    file.close();
    m_service = std::make_unique<SpellingService>(file.fileName());
    // Nothing is loaded before start(); isReady() turns true on the service's own thread.
    QVERIFY(!m_service->isReady());
    m_service->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_service->isReady(), 30000);
    QVERIFY(m_service->isAvailable());
}

std::optional<bool> TestSpellingService::verdictOf(const QString &word)
{
    // Answers arrive asynchronously: the word is requested, then verdict() is polled for up to 10
    // s. If no answer comes, the result is std::nullopt, so the QCOMPARE shows what is missing.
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
    // Once the answer is in, no work should remain queued.
    QVERIFY(m_service->isIdle());
}

void TestSpellingService::suggestionsForAMisspeltWord()
{
    const QString word = QStringLiteral("wynajmujacy");
    // Suggestions are std::nullopt until requested and computed.
    QVERIFY(!m_service->suggestions(word));
    QSignalSpy arrived(m_service.get(), &SpellingService::suggestionsArrived);
    m_service->requestSuggestions(word);
    // Busy straight after the request, until the suggestions arrive.
    QVERIFY(!m_service->isIdle());
    QTRY_VERIFY_WITH_TIMEOUT(m_service->suggestions(word).has_value(), 30000);
    // suggestionsArrived is emitted once per request.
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
    // An empty string returned marks success, and wordsChanged fires once.
    QCOMPARE(m_service->addWord(word), QString());
    QCOMPARE(changed.count(), 1);
    // The added word's verdict is true at once, without a new request.
    QCOMPARE(m_service->verdict(word), std::optional<bool>(true));
    // Its other letter cases are asked again, and the dictionary knows them.
    QCOMPARE(verdictOf(QStringLiteral("FOLIANTOWY")), std::optional<bool>(true));
    // The word is appended after the words read at load, in file order.
    QCOMPARE(ReadUserWords(m_service->userWordsFile()).words,
             (QStringList{"Vellumarium", "Tessarówka", "Foliantowy"}));
}

void TestSpellingService::ignoredWordIsRightForTheRun()
{
    const QString word = QStringLiteral("Kwadratura-Xyz");
    QCOMPARE(verdictOf(word), std::optional<bool>(false));
    m_service->ignore(word);
    // The verdict is true at once, yet the word is never written to the file.
    QCOMPARE(m_service->verdict(word), std::optional<bool>(true));
    QVERIFY(!ReadUserWords(m_service->userWordsFile()).words.contains(word));
}

namespace {

// What stands at the list's place for the cases below.
void makeList(const QString &file, const QString &kind)
{
    // "fifo" makes a named pipe. Any other kind writes numbered words one per line: a million for
    // "million", 300,000 otherwise.
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        return;
    }
    const int count = kind == "million" ? 1000000 : 300000;
    QByteArray list;
    list.reserve(qsizetype(count) * 13);
    for (int n = 0; n < count; ++n)
        list += "Wyrazik" + QByteArray::number(n) + '\n';
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(list);
}

} // namespace

void TestSpellingService::listThatCannotBeReadIsNoted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The reason each kind of list must name in its note.
    QTest::newRow("FIFO") << "fifo" << "to nie jest zwykły plik";
    QTest::newRow("a million words") << "million" << "plik za duży";
}

// The dictionary works without the list; the status bar says why the list
// was not read.
void TestSpellingService::listThatCannotBeReadIsNoted()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slownik.txt"));
    makeList(file, kind);
    // Noted on the service's thread, heard on this one.
    QStringList notes;
    // Context object for the connection. noted is emitted on the service's thread, so the lambda
    // is queued to this thread. QTRY_COMPARE runs the event loop that delivers it.
    QObject hearer;
    connect(&privatefiles::Notes(), &privatefiles::NoteBoard::noted, &hearer,
            [&notes](const QString &text) { notes << text; });
    SpellingService service(file);
    service.start();
    QTRY_VERIFY_WITH_TIMEOUT(service.isReady(), 10000);
    // The dictionary is still available when the list is refused.
    QVERIFY(service.isAvailable());
    // Exactly one note, naming the reason.
    QTRY_COMPARE(notes.size(), 1);
    const QString note = notes.first();
    QVERIFY2(note.startsWith(QStringLiteral("Słownik użytkownika nie został wczytany: ")) && note.contains(reason),
             qPrintable(note));
}

void TestSpellingService::endIsPromptWhateverTheList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("afterMs");
    // afterMs 0 ends the service at once, while 30 lets loading start first.
    QTest::newRow("FIFO, at once") << "fifo" << 0;
    QTest::newRow("a million words, at once") << "million" << 0;
    QTest::newRow("a million words, while loading") << "million" << 30;
    QTest::newRow("300,000 words, at once") << "large" << 0;
    QTest::newRow("300,000 words, while loading") << "large" << 30;
}

// The program's end stops the thread whatever it is doing: waiting on a
// FIFO never happens, and a long list is left at the next part or word.
void TestSpellingService::endIsPromptWhateverTheList()
{
    QFETCH(QString, kind);
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slownik.txt"));
    makeList(file, kind);
    auto service = std::make_unique<SpellingService>(file);
    service->start();
    // A pending request gives the thread work as well as the list.
    service->request({QStringLiteral("umowa"), QStringLiteral("najemca")});
    QTest::qWait(afterMs);
    QElapsedTimer clock;
    clock.start();
    // Destroying the service must stop its thread; the whole destruction is timed.
    service.reset();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("the end took %1 ms").arg(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestSpellingService)
#include "tst_spellingservice.moc"
