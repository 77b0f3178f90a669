// The search in the snippets' text on a 10,000-snippet library, embedded.
//
//   bench_search            the library of bench_startup: every snippet the
//                           same 3 KB of text, titles "Postanowienie <n>"
//   bench_search --varied   10,000 snippets of about 3 KB of words drawn
//                           from the Polish dictionary (a Zipf spread over
//                           30,000 of them), closer to a real library's
//                           vocabulary
//   --snippets N            N snippets instead of 10,000
//   --keep FOLDER           the index is left in FOLDER (its tables' sizes
//                           are printed)
//   --heavy                 after the rest, two large snippets (8 and 24 MB
//                           of text) join the library, and the window is
//                           timed on the heaviest questions: one-letter
//                           prefixes ("a*", "e*") over the vocabulary, and a
//                           word found only in the large snippets (their
//                           excerpts, the preview and its highlighting)
//
// It prints:
//  - the full build in the background, from an empty cache folder, with the
//    window answering a search every 250 ms meanwhile: the build's time, the
//    event loop's longest delay (a 5 ms timer's lateness) and the longest
//    answer of the window (search, rows with excerpts, preview);
//  - queries of one to three words on the built index (first 50 results):
//    the index alone and the window's whole answer, median and worst of 20;
//  - opening the search window on an up-to-date index, the freshness check
//    (catalogue against index) included; and the check after 100 snippets
//    were changed behind the program's back;
//  - the index's size on disk against the library's plain text;
//  - with --heavy: for each heavy question, how long until the window shows
//    its answer (results, preview, highlighting) and how late the event loop
//    was meanwhile (a 5 ms timer), with the process's peak memory.
// Targets: build within 30 s with answers within 100 ms; queries within
// 30 ms; opening within 300 ms; the index no larger than the plain text;
// the window never late by more than 100 ms, whatever the question.

#include "bench/SampleLibrary.h"
#include "lang/PolishDictionary.h"
#include "search/SearchIndex.h"
#include "search/SearchWords.h"
#include "search/SnippetPlainText.h"
#include "snippets/ContentSearchWindow.h"
#include "snippets/SnippetLibrary.h"
#include "store/Blob.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/ScriptedResponder.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

int SnippetCount = 10000;
constexpr int SchemaCount = 1000;

double ms(qint64 ns) { return double(ns) / 1e6; }

// ---- the libraries ----

QByteArray rtfOfText(const QString &title, const QString &text)
{
    QStringEncoder encode("windows-1250");
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}\r\n"
                     "\\pard\\qj\\f0\\fs24 ";
    const auto escaped = [&](const QString &s) {
        QByteArray out;
        const QByteArray bytes = encode.encode(s);
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80)
                out += "\\'" + QByteArray::number(b, 16);
            else if (c == '\\' || c == '{' || c == '}')
                out += '\\' + QByteArray(1, c);
            else
                out += c;
        }
        return out;
    };
    rtf += "\\b " + escaped(title) + "\\b0\\par\r\n";
    for (const QString &paragraph : text.split(u'\n'))
        rtf += escaped(paragraph) + "\\par\r\n";
    rtf += "}\r\n";
    return rtf;
}

// Words of the Polish dictionary, a Zipf spread over a vocabulary of them.
class VariedText {
public:
    VariedText()
    {
        QFile dic(PolishDictionary::folder() + QStringLiteral("/pl_PL.dic"));
        if (!dic.open(QIODevice::ReadOnly))
            return;
        QStringDecoder decode("ISO-8859-2");
        QStringList all;
        dic.readLine(); // the count
        while (!dic.atEnd()) {
            const QString line = QString(decode(dic.readLine())).trimmed();
            const QString word = line.section(u'/', 0, 0);
            if (word.size() >= 2 && word.front().isLower())
                all << word;
        }
        QRandomGenerator random(19);
        for (int i = 0; i < 30000 && !all.isEmpty(); ++i)
            m_words << all.at(int(random.bounded(quint32(all.size()))));
        double sum = 0;
        for (int r = 1; r <= m_words.size(); ++r)
            m_cumulative << (sum += 1.0 / r);
    }
    bool isEmpty() const { return m_words.isEmpty(); }

    QString text(QRandomGenerator &random, int bytes) const
    {
        QString out;
        while (out.size() < bytes) {
            const int length = 8 + int(random.bounded(12));
            QStringList sentence;
            for (int i = 0; i < length; ++i)
                sentence << word(random);
            sentence.first()[0] = sentence.first()[0].toUpper();
            out += sentence.join(u' ') + (out.size() % 3 ? QStringLiteral(". ") : QStringLiteral(".\n"));
        }
        return out.trimmed();
    }
    // The word of that rank (0 the most frequent).
    QString ranked(int rank) const { return m_words.at(std::min<qsizetype>(rank, m_words.size() - 1)); }
    QString word(QRandomGenerator &random) const
    {
        const double at = random.generateDouble() * m_cumulative.last();
        const auto it = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), at);
        return m_words.at(int(std::min<qsizetype>(it - m_cumulative.begin(), m_words.size() - 1)));
    }

private:
    QStringList m_words;
    QList<double> m_cumulative;
};

void insertSnippet(const QString &key, const QString &title, const QString &schemaKey, const QByteArray &rtf)
{
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SnippetsTable));
    q->param(QStringLiteral("GID")).setValue(key);
    q->param(QStringLiteral("TYTUL")).setValue(title);
    q->param(QStringLiteral("GIDS")).setValue(schemaKey);
    q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
    BindCompressedText(rtf, q->param(QStringLiteral("WYCINEK")));
    q->execute();
}

void insertSchema(const QString &key, const QString &title)
{
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SchemasTable));
    q->param(QStringLiteral("GID")).setValue(key);
    q->param(QStringLiteral("TYTUL")).setValue(title);
    q->param(QStringLiteral("GIDA")).setValue(QStringLiteral("devov"));
    q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
    q->execute();
}

// Fills the library; returns the UTF-8 size of its plain text (titles and
// texts as the index reads them). queries: what to ask of it.
qint64 fillLibrary(bool varied, QStringList &keys, QStringList &queries)
{
    VariedText words;
    if (varied && words.isEmpty()) {
        std::printf("no Polish dictionary for the varied library\n");
        return -1;
    }
    QRandomGenerator random(7);
    QStringList schemaKeys;
    for (int s = 0; s < SchemaCount; ++s) {
        schemaKeys << NewGid() + QStringLiteral("DS");
        insertSchema(schemaKeys.last(), QStringLiteral("Schemat %1").arg(s, 4, 10, QLatin1Char('0')));
    }
    qint64 plainBytes = 0;
    for (int n = 0; n < SnippetCount; ++n) {
        const QString key = NewGid() + QStringLiteral("DW");
        QString title = QStringLiteral("Postanowienie %1").arg(n);
        QByteArray rtf;
        if (varied) {
            title = words.word(random) + u' ' + words.word(random);
            const QString text = words.text(random, 2800);
            rtf = rtfOfText(title, text);
            if (n == 0) // two words side by side in a snippet
                queries << u'"' + text.section(u' ', 3, 4) + u'"';
        } else {
            rtf = SampleSnippetRtf(n, n % 3 == 0);
        }
        insertSnippet(key, title, schemaKeys[n % SchemaCount], rtf);
        keys << key;
        plainBytes += title.toUtf8().size() + search::SnippetPlainText(rtf).value_or(QString()).toUtf8().size();
        if (n % 500 == 499)
            CommitIfActive();
    }
    CommitIfActive();
    if (varied) {
        // Words of every frequency: the most frequent, frequent, rare.
        queries << words.ranked(0) << words.ranked(3) + u' ' + words.ranked(40)
                << words.ranked(1) + u' ' + words.ranked(15) + u' ' + words.ranked(300) << words.ranked(2000)
                << words.ranked(9).left(4) + u'*' << words.ranked(0) + QStringLiteral(" -") + words.ranked(1);
    } else {
        for (const char *text : {"umowy", "przedmiot umowy", "strony zgodnie oświadczają",
                                 "\"przydatnym do umówionego\"", "zastrz*", "postanowienie 4711", "kaucja",
                                 "pismo -umowa", "zastrzeżenia zgłoszone", "stan", "\"na piśmie\""})
            queries << QString::fromUtf8(text);
    }
    return plainBytes;
}

qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// Runs the event loop (sleeping between events, as the program does) until
// done says so.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 600000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// ---- the window ----

struct Desk {
    QWidget host;
    SnippetLibrary *library = new SnippetLibrary(&host);
    ContentSearchWindow *window = new ContentSearchWindow(library, {}, &host);
};

// The processor time of this thread: the machine is shared, and the wall
// clock also counts the time other processes had the processor.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 lastAnswerCpu = 0;

// One answer of the window: the search, its rows, the preview and its
// highlighting, worked out on other threads while the window's loop runs;
// the processor time is the window's thread's.
qint64 answer(ContentSearchWindow &window, const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 cpu = threadCpuNs();
    window.EditSzukany->setText(text);
    window.SzukajClick();
    waitUntil([&] { return !window.isBusy(); });
    lastAnswerCpu = threadCpuNs() - cpu;
    return clock.nsecsElapsed();
}

struct Figures {
    double median = 0, worst = 0, cpuMedian = 0;
};

Figures repeat(const std::function<qint64()> &run, int times = 20)
{
    QList<double> all, cpu;
    for (int i = 0; i < times; ++i) {
        const qint64 before = threadCpuNs();
        all << ms(run());
        cpu << ms(threadCpuNs() - before);
    }
    std::sort(all.begin(), all.end());
    std::sort(cpu.begin(), cpu.end());
    return {all.at(all.size() / 2), all.last(), cpu.at(cpu.size() / 2)};
}

void buildInTheBackground(Desk &desk, const QString &indexFolder, qint64 plainBytes)
{
    ContentSearchWindow &window = *desk.window;
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = processCpuNs();
    window.Szukajwtreci1Click();

    // The event loop's lateness, and the window answering meanwhile.
    QElapsedTimer tick;
    tick.start();
    qint64 worstLate = 0, worstAnswer = 0, worstAnswerCpu = 0;
    int answers = 0, partial = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstLate = std::max(worstLate, tick.nsecsElapsed() - 5000000);
        tick.restart();
    });
    probe.start(5);
    const QStringList queries{"przedmiot umowy", "zastrzeżenia", "strony oświadczają", "postanowienie 7"};
    QTimer asker;
    QObject::connect(&asker, &QTimer::timeout, [&] {
        if (!PolishDictionary::instance().ready())
            return;
        worstAnswer = std::max(worstAnswer, answer(window, queries.at(answers % queries.size())));
        worstAnswerCpu = std::max(worstAnswerCpu, lastAnswerCpu);
        ++answers;
        partial += window.LabelStan->text().contains(QStringLiteral("niepełne")) ? 1 : 0;
        tick.restart(); // the answer's own time is counted apart
    });
    asker.start(250);
    int builtCount = 0;
    QObject::connect(&window.index(), &search::SearchIndex::stateChanged, &window,
                     [&] { builtCount = std::max(builtCount, window.index().state().total); });
    // The first pass builds everything; the window's answers go on meanwhile.
    waitUntil([&] { return !window.index().state().building; });
    const qint64 built = clock.elapsed();
    const qint64 cpu = processCpuNs() - cpuBefore;
    probe.stop();
    asker.stop();
    std::printf("full build in the background: %.2f s (%d snippets), processor time of the whole process %.2f s\n",
                built / 1000.0, builtCount, cpu / 1e9);
    const qint64 bytes = folderBytes(indexFolder);
    std::printf("  index on disk after the build: %.1f MB, %.0f%% of the plain text\n", bytes / 1e6,
                100.0 * double(bytes) / double(plainBytes));
    std::printf("  meanwhile: event loop late by at most %.1f ms; %d answers of the window "
                "(%d marked partial), the slowest %.1f ms (the most processor time %.1f ms)\n",
                ms(worstLate), answers, partial, ms(worstAnswer), ms(worstAnswerCpu));
}

void queries(Desk &desk, const QStringList &texts)
{
    ContentSearchWindow &window = *desk.window;
    search::SearchIndex &index = window.index();
    std::printf("queries, first 50 results (wall clock median / worst of 20, and the median processor time, ms):\n");
    for (const QString &q : texts) {
        int found = 0;
        const Figures alone = repeat([&] {
            QElapsedTimer clock;
            clock.start();
            found = int(index.search(q, ContentSearchWindow::ResultLimit).snippets.size());
            return clock.nsecsElapsed();
        });
        const Figures whole = repeat([&] { return answer(window, q); });
        std::printf("  %-32s %2d found   index %6.2f / %6.2f (cpu %5.2f)   window %6.2f / %6.2f (cpu %5.2f)\n",
                    qPrintable(q), found, alone.median, alone.worst, alone.cpuMedian, whole.median, whole.worst,
                    whole.cpuMedian);
    }
}

void opening(const QStringList &keys)
{
    {
        Desk desk;
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = processCpuNs();
        desk.window->Szukajwtreci1Click();
        const qint64 shown = clock.nsecsElapsed();
        waitUntil([&] { return !desk.window->index().state().building; });
        std::printf("opening the window on an up-to-date index: shown %.1f ms, freshness check done %.1f ms "
                    "(processor time %.1f ms)\n",
                    ms(shown), ms(clock.nsecsElapsed()), ms(processCpuNs() - cpu));
    }
    // 100 snippets changed behind the program's back.
    for (int i = 0; i < 100; ++i)
        ExecStatement(QStringLiteral("update kd_wycinki set tytul=:t where gid=:g"),
                      {QStringLiteral("Zmienione %1").arg(i), keys.at((i * 97) % keys.size())});
    Desk desk;
    QElapsedTimer clock;
    clock.start();
    desk.window->Szukajwtreci1Click();
    waitUntil([&] { return !desk.window->index().state().building; });
    std::printf("opening with 100 snippets changed behind its back: up to date after %.1f ms\n",
                ms(clock.nsecsElapsed()));
}

// ---- the heaviest questions ----

qint64 peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Two snippets of 8 and 24 MB of text; "żyrafa" stands in them alone, once
// in every 50,000 characters.
void addLargeSnippets()
{
    VariedText words;
    QRandomGenerator random(23);
    for (const int megabytes : {8, 24}) {
        QString text;
        while (text.size() < megabytes * 1000 * 1000)
            text += words.text(random, 50000) + QStringLiteral(" Żyrafa.\n");
        const QString title = QStringLiteral("Załącznik %1 MB").arg(megabytes);
        insertSnippet(NewGid() + QStringLiteral("DW"), title, QStringLiteral(" "), rtfOfText(title, text));
    }
    CommitIfActive();
}

// The time until the window shows the whole answer (results, preview and its
// highlighting), and how late a 5 ms timer was meanwhile.
void heavyQuestion(ContentSearchWindow &window, const QString &text)
{
    QElapsedTimer tick;
    qint64 worstLate = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstLate = std::max(worstLate, tick.nsecsElapsed() - 5000000);
        tick.restart();
    });
    bool asked = false;
    QElapsedTimer clock;
    clock.start();
    tick.start();
    probe.start(5);
    QTimer::singleShot(0, &window, [&] {
        window.EditSzukany->setText(text);
        window.SzukajClick();
        asked = true;
    });
    waitUntil([&] { return asked && !window.isBusy(); });
    const qint64 answered = clock.nsecsElapsed();
    probe.stop();
    std::printf("  %-10s answered in %7.1f ms (%s); event loop late by at most %7.1f ms; peak memory %lld MB\n",
                qPrintable(text), ms(answered), qPrintable(window.LabelStan->text()), ms(worstLate),
                peakMemoryMB());
}

void heavyQuestions()
{
    QElapsedTimer clock;
    clock.start();
    addLargeSnippets();
    Desk desk;
    ContentSearchWindow &window = *desk.window;
    window.Szukajwtreci1Click();
    waitUntil([&] { return !window.index().state().building; });
    std::printf("two large snippets (8 and 24 MB of text) added and indexed in %.1f s\n", clock.elapsed() / 1000.0);
    std::printf("the heaviest questions (whole answer; the window's lateness meanwhile):\n");
    for (const char *text : {"a*", "e*", "żyrafa", "umowa żyrafa", "a*"})
        heavyQuestion(window, QString::fromUtf8(text));
}

} // namespace

// The offscreen platform's notes on every status line's new size are noise.
void quietPlatform(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (!text.startsWith(QStringLiteral("This plugin does not support")))
        std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
}

void printTables(const QString &folder)
{
    QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Size))
        std::printf("  %-20s %8.2f MB\n", qPrintable(file.fileName()), file.size() / 1e6);
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietPlatform);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool varied = arguments.contains(QStringLiteral("--varied"));
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--snippets")); at > 0 && at + 1 < arguments.size())
        SnippetCount = std::max(1, arguments.at(at + 1).toInt());
    QTemporaryDir temporary;
    QString cachePath = temporary.path();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--keep")); at > 0 && at + 1 < arguments.size())
        cachePath = arguments.at(at + 1);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cachePath));
    const QDir cache(cachePath);
    ScriptedResponder dialogs;
    ScopedDialogResponder useDialogs(&dialogs);

    TestDatabase db;
    if (!db.isValid()) {
        std::printf("no database: %s\n", qPrintable(db.error()));
        return 1;
    }
    std::printf("== %s library, %d snippets\n", varied ? "varied" : "bench_startup's", SnippetCount);
    QElapsedTimer clock;
    clock.start();
    QStringList keys, queryTexts;
    const qint64 plainBytes = fillLibrary(varied, keys, queryTexts);
    if (plainBytes < 0)
        return 1;
    std::printf("library made in %.1f s; its plain text: %.1f MB\n", clock.elapsed() / 1000.0, plainBytes / 1e6);

    const QString indexFolder = cache.filePath(QStringLiteral("Norvex/Folianto/index"));
    {
        Desk desk;
        buildInTheBackground(desk, indexFolder, plainBytes);
        queries(desk, queryTexts);
    }
    opening(keys);
    const qint64 indexBytes = folderBytes(indexFolder);
    std::printf("index on disk after the 100 changes: %.1f MB, %.0f%% of the plain text\n", indexBytes / 1e6,
                100.0 * double(indexBytes) / double(plainBytes));
    for (const QFileInfo &folder : QDir(indexFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        printTables(folder.filePath());
    if (arguments.contains(QStringLiteral("--heavy")))
        heavyQuestions();
    if (!dialogs.texts().isEmpty())
        std::printf("messages shown: %s\n", qPrintable(dialogs.texts().join(QStringLiteral(" | "))));
    return 0;
}
