// Key-to-screen latency while typing in a long document (1.1 million
// characters, about 2,700 paragraphs of contract text with a misspelt word
// now and then), with the spelling check off and on: from a key's arrival to
// the end of the editor's next paint, typing 20 keys a second; the same for
// Page Down (new text comes into view and is checked). "on, loading" types
// while the dictionary is still loading on its thread. Also the time to
// write such a document for recovery.
//
//   bench_spelling            prints the figures (offscreen unless a display is set)

#include "app/RecoveryFiles.h"
#include "editor/RichEdit.h"
#include "editor/SpellingDecoration.h"
#include "lang/SpellingService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int TargetLength = 1'100'000;
constexpr int KeysPerRun = 200;
constexpr int KeyGapMs = 50; // 20 keys a second
constexpr int TypedParagraph = 40;

class TimedEdit : public RichEdit {
public:
    int paints = 0;
    qint64 paintNs = 0;
    qint64 paintArea = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QElapsedTimer t;
        t.start();
        RichEdit::paintEvent(event);
        paintNs += t.nsecsElapsed();
        paintArea += event->region().boundingRect().width() * event->region().boundingRect().height();
        ++paints;
    }
};

QString longDocument()
{
    static const char *const sentences[] = {
        "Umowa najmu lokalu mieszkalnego zawarta w dniu pierwszego marca pomiędzy stronami. ",
        "Wynajmujący oddaje Najemcy do używania lokal położony w Warszawie przy ulicy Długiej. ",
        "Najemca zobowiązuje się płacić czynsz w wysokości ustalonej w załączniku, z góry. ",
        "Strony ustalają, że kaucja zabezpiecza roszczenia Wynajmującego z tytułu umoowy. ",
        "Wszelkie zmiany niniejszej umowy wymagają formy pisemnej pod rygorem niewazności. ",
        "W sprawach nieuregulowanych stosuje się przepisy Kodeksu cywilnego oraz ustawy. ",
    };
    QString text;
    text.reserve(TargetLength + 1000);
    for (int n = 0; text.size() < TargetLength; ++n) {
        text += QStringLiteral("§ %1. ").arg(n + 1);
        for (int i = 0; i < 5; ++i)
            text += QString::fromUtf8(sentences[(n + i) % 6]);
        text += u'\n';
    }
    return text;
}

struct Figures {
    double median = 0, p95 = 0, worst = 0;
};

Figures figuresOf(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.at(ms.size() * 95 / 100), ms.last()};
}

// Lets the program run (timers, the dictionary's thread) without spinning.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One key, then events until the editor has painted; the milliseconds.
double keyToScreen(TimedEdit &edit, int key, const QString &text)
{
    const int before = edit.paints;
    QElapsedTimer t;
    t.start();
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    while (edit.paints == before && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

Figures typing(TimedEdit &edit)
{
    edit.paints = 0;
    edit.paintNs = 0;
    edit.paintArea = 0;
    static const QString keys = QStringLiteral("umoowa i zaliczka ");
    QList<double> ms;
    for (int i = 0; i < KeysPerRun; ++i) {
        const QChar c = keys.at(i % keys.size());
        const int key = c == u' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a');
        ms << keyToScreen(edit, key, QString(c));
        waitMs(KeyGapMs);
    }
    // What drawing cost: the marks are drawn with the text.
    const int paints = qMax(1, edit.paints);
    std::printf("  (%d paints, %.2f ms and %lld pixels each)\n", edit.paints, edit.paintNs / 1e6 / paints,
                edit.paintArea / paints);
    return figuresOf(ms);
}

Figures paging(TimedEdit &edit)
{
    QList<double> ms;
    for (int i = 0; i < 40; ++i) {
        ms << keyToScreen(edit, Qt::Key_PageDown, QString());
        waitMs(KeyGapMs);
    }
    return figuresOf(ms);
}

void print(const char *what, const Figures &f)
{
    std::printf("  %-34s median %7.2f ms   95%% %7.2f ms   worst %7.2f ms\n", what, f.median, f.p95, f.worst);
    std::fflush(stdout);
}

// Each run starts from the same document, the caret at the end of the same
// paragraph (one an earlier run typed into would cost more to lay out).
void freshDocument(TimedEdit &edit, const QString &text, int block)
{
    edit.setPlainText(text);
    waitMs(1500); // laid out
    QTextCursor c(edit.document()->findBlockByNumber(block));
    c.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(c);
    edit.ensureCursorVisible();
    waitMs(200);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0); // only keys make paints
    QTemporaryDir dir;

    TimedEdit edit;
    edit.resize(1000, 700);
    edit.show();
    const QString text = longDocument();
    edit.setPlainText(text);
    std::printf("document: %d characters, %d paragraphs; a key every %d ms, %d keys a run\n",
                edit.textLength(), edit.document()->blockCount(), KeyGapMs, KeysPerRun);

    std::printf("no spelling check at all (the editor before it):\n");
    freshDocument(edit, text, TypedParagraph);
    print("typing", typing(edit));
    print("Page Down", paging(edit));

    // As in the program: made over a read-only editor, then switched.
    edit.setReadOnly(true);
    SpellingService service(dir.filePath(QStringLiteral("slownik.txt")));
    SpellingDecoration spelling(&edit, &service);
    spelling.setEnabled(false);
    edit.setReadOnly(false);
    std::printf("checking off:\n");
    freshDocument(edit, text, TypedParagraph);
    print("typing", typing(edit));
    print("Page Down", paging(edit));

    std::printf("checking on, dictionary loading:\n");
    freshDocument(edit, text, TypedParagraph);
    QElapsedTimer load;
    qint64 loaded = -1;
    QObject::connect(&service, &SpellingService::readyChanged, [&] { loaded = load.elapsed(); });
    load.start();
    spelling.setEnabled(true);
    print("typing", typing(edit));
    while (!service.isReady())
        waitMs(50);
    std::printf("  (the dictionary was ready %lld ms after switching on)\n", loaded);

    std::printf("checking on, dictionary ready:\n");
    freshDocument(edit, text, TypedParagraph);
    while (!spelling.isSettled())
        waitMs(20);
    print("typing", typing(edit));
    print("Page Down", paging(edit));
    std::printf("  paragraphs checked by now: %d of %d\n", spelling.checkedBlockCount(),
                edit.document()->blockCount());

    RecoveryFiles files(dir.path(), dir.filePath(QStringLiteral("odzysk")));
    files.claim(QStringLiteral("bench"), QStringLiteral("bench"));
    QList<double> writes;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        RecoveryRecord record;
        record.rtf = edit.toRtf();
        record.written = QDateTime::currentDateTime();
        files.write(record);
        writes << double(t.nsecsElapsed()) / 1e6;
    }
    const Figures w = figuresOf(writes);
    std::printf("recovery write of the document (RTF + description): median %.0f ms, worst %.0f ms\n", w.median, w.worst);
    return 0;
}
