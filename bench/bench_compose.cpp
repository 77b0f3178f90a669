// Composing a large schema as a user does: stored snippets of about 3 KB of
// rich-edit RTF each (a third of them numbered sections) in an embedded
// database, a window with the schema list and the document, and the schema
// chosen in the selector. Prints, per round:
//  - the time to a composed document (the list and every text read, the
//    document built and in the editor) and the process's CPU time for it;
//  - the time until the first screen is painted;
//  - the time until the document is laid out to its end (the editor does
//    that between events) and the longest the event loop waited meanwhile;
//  - the longest gap between two drawings of the progress bar while the
//    composition held the event loop (the bar appears after 250 ms);
// then the same list read one statement per key (for comparison), and
// "Wstaw wszystkie do schematu" with every snippet in the snippet list:
// into an empty list (adds them all) and again (adds nothing). Then the
// fields of such a document (markers in every snippet, the tenant's in two
// of five): finding them, filling and emptying the field of 200 places, and
// filling it key by key as the user types. Then the fields at their limits,
// in a window with the pane "Pola dokumentu" beside the document: a document
// of 5,000 distinct fields (the pane ready, the rows all built, the question
// before it leaves the program and that box's size), and a value of 10,000
// characters without a blank in 20 places, typed into the pane and given by
// the remembered values at a composition (with one of 1,000,000 characters
// in the values file as well); each with the longest the event loop waited.
//
//   bench_compose [--snippets N] [--rounds R] [--fields-only] [--long-value L]
//                 (500 and 3 by default; --fields-only: only the fields at their
//                 limits; --long-value: the long value's length, 10,000 by default)

#include "bench/SampleLibrary.h"
#include "editor/DocumentFields.h"
#include "editor/FieldValues.h"
#include "editor/FieldsPane.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "schemas/Composition.h"
#include "schemas/SchemaComposer.h"
#include "schemas/SchemaListBox.h"
#include "schemas/SchemaQueries.h"
#include "store/Blob.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/ScriptedResponder.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

namespace {

const QString SchemaKey = QStringLiteral("BENCHDS");

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

KeyedEntries fillDatabase(int count)
{
    KeyedEntries entries;
    QByteArray content;
    for (int n = 0; n < count; ++n) {
        const KeyedEntry entry{QStringLiteral("Wycinek %1").arg(n, 5, 10, QLatin1Char('0')),
                               NewGid() + QStringLiteral("DW")};
        QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SnippetsTable));
        q->param(QStringLiteral("GID")).setValue(entry.key);
        q->param(QStringLiteral("TYTUL")).setValue(entry.title);
        q->param(QStringLiteral("GIDS")).setValue(SchemaKey);
        q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
        BindCompressedText(SampleSnippetRtf(n, n % 3 == 0), q->param(QStringLiteral("WYCINEK")));
        q->execute();
        content += entry.key.toLatin1() + "\r\n";
        entries << entry;
        if (n % 500 == 499)
            CommitIfActive();
    }
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SchemasTable));
    q->param(QStringLiteral("GID")).setValue(SchemaKey);
    q->param(QStringLiteral("TYTUL")).setValue(QStringLiteral("Duży schemat"));
    BindCompressedText(content, q->param(QStringLiteral("SCHEMAT")));
    q->execute();
    CommitIfActive();
    return entries;
}

// Watches the event loop: the longest wait between two turns of a 5 ms
// timer, and the drawings of the composition's progress bar.
class LoopWatch : public QObject {
public:
    LoopWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        qApp->installEventFilter(this);
    }
    void restart()
    {
        m_longest = 0;
        m_longestPaintGap = 0;
        m_lastPaint = -1;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    qint64 longestWait() const { return m_longest; }
    qint64 longestPaintGap() const { return m_longestPaintGap; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("ComposeProgress")) {
            const qint64 now = m_clock.elapsed();
            if (m_lastPaint >= 0)
                m_longestPaintGap = std::max(m_longestPaintGap, now - m_lastPaint);
            m_lastPaint = now;
        }
        return false;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0, m_lastPaint = -1, m_longestPaintGap = 0;
};

bool laidOutToTheEnd(const RichEdit &editor)
{
    const QTextBlock last = editor.document()->lastBlock();
    return last.layout() && last.layout()->lineCount() > 0;
}

// Runs the event loop until the editor has laid the document out to its
// end; returns the time it took.
qint64 waitForLayout(const RichEdit &editor, LoopWatch &watch)
{
    QElapsedTimer clock;
    clock.start();
    watch.restart();
    while (!laidOutToTheEnd(editor) && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    watch.stop();
    return clock.elapsed();
}

// The sample snippets with fields: each names one of 25 fields in its
// heading line, and 200 of them the tenant as well, with a bold middle.
class SnippetsWithFields : public SnippetTextSource {
public:
    Status read(const QString &key, QByteArray &rtf) override
    {
        const int n = key.toInt();
        rtf = SampleSnippetRtf(n, n % 3 == 0);
        QByteArray marker = " \\{\\{Pole " + QByteArray::number(n % 25) + "\\}\\}";
        if (n % 5 < 2)
            marker += ", najemca \\{\\{Na\\b jem\\b0 ca\\}\\}";
        rtf.replace(rtf.indexOf("\\b0\\par"), 7, "\\b0" + marker + "\\par");
        return Status::Found;
    }
};

// Wall-clock time and the process's processor time: on a machine shared
// with other work the first grows with the load, the second hardly.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuMs();
    }
    QString figure() const
    {
        return QStringLiteral("%1 ms (processor %2 ms)")
            .arg(m_wall.nsecsElapsed() / 1e6, 0, 'f', 1)
            .arg(cpuMs() - m_cpu, 0, 'f', 1);
    }
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

void showNow(RichEdit &editor)
{
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
}

void benchFields(RichEdit &editor, int count)
{
    editor.clear();
    QStringList keys;
    for (int n = 0; n < count; ++n)
        keys << QString::number(n);
    SnippetsWithFields source;
    editor.setReadOnly(false);
    ComposeSnippets(editor, keys, source);
    editor.setReadOnly(true);
    editor.document()->documentLayout()->documentSize();
    showNow(editor);

    for (int round = 1; round <= 3; ++round) {
        DocumentFields fields;
        Stopwatch watch;
        fields.scan(editor.document());
        const QString found = watch.figure();
        const int tenant = fields.indexOf(fields::FieldKey(u"Najemca"));

        watch.restart();
        const int places = fields.fill(tenant, QStringLiteral("Jan Kowalski"));
        const QString filled = watch.figure();
        showNow(editor);
        const QString shown = watch.figure();
        // The rest of the layout, which the editor does in steps between events.
        editor.document()->documentLayout()->documentSize();
        const QString laidOut = watch.figure();

        watch.restart();
        fields.fill(tenant, QString());
        const QString emptied = watch.figure();

        // Typing: every key fills the 200 places again and shows the page.
        const QString typed = QStringLiteral("Anna Nowak-Wiśniewska");
        double slowestKey = 0;
        for (int length = 1; length <= typed.size(); ++length) {
            watch.restart();
            fields.fill(tenant, typed.left(length));
            showNow(editor);
            slowestKey = qMax(slowestKey, watch.wallMs());
        }
        fields.fill(tenant, QString());
        std::printf("fields round %d: %d characters, %d fields, %d places of the tenant\n"
                    "  found %s\n  filled %s, on screen %s, laid out completely %s\n"
                    "  emptied %s\n  slowest of %d keys typed %.1f ms\n",
                    round, editor.textLength(), int(fields.fields().size()), places, qPrintable(found),
                    qPrintable(filled), qPrintable(shown), qPrintable(laidOut), qPrintable(emptied),
                    int(typed.size()), slowestKey);
    }
}

// Snippets of a document with many fields: each of the first ones names
// ten fields of its own in a paragraph of its own; with a long value field,
// every one of the first places snippets names "Opis" too.
class SnippetsWithManyFields : public SnippetTextSource {
public:
    SnippetsWithManyFields(int distinctPerSnippet, int describedSnippets)
        : m_distinct(distinctPerSnippet), m_described(describedSnippets)
    {
    }
    Status read(const QString &key, QByteArray &rtf) override
    {
        const int n = key.toInt();
        rtf = SampleSnippetRtf(n, n % 3 == 0);
        QByteArray markers;
        for (int k = 0; k < m_distinct; ++k)
            markers += " \\{\\{Pole " + QByteArray::number(n * m_distinct + k) + "\\}\\}";
        if (n < m_described)
            markers += " opis: \\{\\{Opis\\}\\}.";
        rtf.replace(rtf.indexOf("\\b0\\par"), 7, "\\b0\\par " + markers + "\\par");
        return Status::Found;
    }

private:
    int m_distinct, m_described;
};

// A window with the document and the pane beside it, as the program shows it.
struct FieldsWindow {
    QWidget window;
    RichEdit *editor = nullptr;
    FieldsPane *pane = nullptr;
    FieldsWindow()
    {
        window.resize(1000, 700);
        auto *layout = new QHBoxLayout(&window);
        editor = new RichEdit(&window);
        pane = new FieldsPane(editor, &window);
        layout->addWidget(editor, 1);
        layout->addWidget(pane);
        window.show();
        QCoreApplication::processEvents();
    }
    void compose(int snippets, SnippetTextSource &source)
    {
        QStringList keys;
        for (int n = 0; n < snippets; ++n)
            keys << QString::number(n);
        editor->setReadOnly(false);
        ComposeSnippets(*editor, keys, source);
        editor->setReadOnly(true);
    }
};

// Runs the event loop for a while after work that goes on between events
// (the pane's rows, the layout), until done() or the time is up.
void runEvents(const std::function<bool()> &done, int atMostMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < atMostMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A few turns more: whatever a turn leaves for the next.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int builtRows(const FieldsPane &pane) { return int(pane.findChildren<QLineEdit *>().size()); }

void benchManyFields(LoopWatch &watch, ScriptedResponder &dialogs)
{
    constexpr int snippets = 500, perSnippet = 10;
    FieldsWindow w;
    SnippetsWithManyFields source(perSnippet, 0);
    w.compose(snippets, source);
    // The document's own layout first, which the editor does between events
    // for any composition, so that what follows is the pane's.
    Stopwatch clock;
    watch.restart();
    runEvents([&] { return laidOutToTheEnd(*w.editor); });
    const QString laidOut = clock.figure();
    const qint64 longestLayout = watch.longestWait();

    clock.restart();
    watch.restart();
    w.pane->documentComposed(QStringLiteral("WIELE"));
    const QString ready = clock.figure();
    const int rowsAtOnce = builtRows(*w.pane);
    runEvents([&] { return builtRows(*w.pane) >= int(w.pane->documentFields().fields().size()); });
    const QString rows = clock.figure();
    watch.stop();
    const qint64 longestRows = watch.longestWait();

    dialogs.clear();
    dialogs.answerNo();
    clock.restart();
    w.pane->ConfirmUnfilled();
    const QString asked = clock.figure();
    const QString question = dialogs.texts().value(0);
    std::unique_ptr<TMessageForm> box(CreateMessageForm(question, MessageKind::Confirmation, MbYes | MbNo));
    std::printf("5,000 fields: %d fields in %d characters, the document laid out %s (event loop waited at most "
                "%lld ms);\n  the pane ready %s with %d rows made, all rows made %s (event loop waited at most "
                "%lld ms)\n  question before leaving: %lld characters, asked in %s, box %d x %d px on a screen of "
                "%d x %d\n",
                int(w.pane->documentFields().fields().size()), w.editor->textLength(), qPrintable(laidOut),
                static_cast<long long>(longestLayout), qPrintable(ready), rowsAtOnce, qPrintable(rows),
                static_cast<long long>(longestRows), static_cast<long long>(question.size()), qPrintable(asked),
                box->width(), box->height(), ScreenRect().width(), ScreenRect().height());
}

void benchLongValue(LoopWatch &watch, int length, bool fromFile)
{
    constexpr int snippets = 40, described = 20;
    FieldsWindow w;
    SnippetsWithManyFields source(1, described);
    const QString value(length, u'x');
    QTemporaryDir dir;
    if (fromFile) {
        const QString path = dir.filePath(QStringLiteral("pola.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(FieldValues::ToJson({{QStringLiteral("DLUGI"), {{fields::FieldKey(u"Opis"), value}}}}));
        file.close();
        w.pane->setValuesFile(path);
    }
    w.compose(snippets, source);
    Stopwatch clock;
    watch.restart();
    w.pane->documentComposed(QStringLiteral("DLUGI"));
    if (!fromFile) {
        QLineEdit *edit = w.pane->editOf(QStringLiteral("Opis"));
        edit->setText(value);
        emit edit->textEdited(value);
        QCoreApplication::processEvents();
    }
    const QString given = clock.figure();
    runEvents([&] { return laidOutToTheEnd(*w.editor); });
    const QString laidOut = clock.figure();
    watch.stop();
    const DocumentFields &fields = w.pane->documentFields();
    const bool taken = !fields.fields().value(fields.indexOf(fields::FieldKey(u"Opis"))).value.isEmpty();
    std::printf("a value of %d characters without a blank in %d places, %s: %s %s, laid out %s "
                "(event loop waited at most %lld ms); the document holds %d characters\n",
                length, described, fromFile ? "remembered in the values file" : "typed into the pane",
                taken ? "in the document" : "refused (past the bound) in", qPrintable(given), qPrintable(laidOut),
                static_cast<long long>(watch.longestWait()), w.editor->textLength());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int count = 500, rounds = 3;
    bool fieldsOnly = false;
    int longValue = fields::MaxValueLength;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fields-only") == 0)
            fieldsOnly = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--snippets") == 0)
            count = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--long-value") == 0)
            longValue = std::atoi(argv[++i]);
    }
    const auto fieldsAtTheirLimits = [longValue] {
        ScriptedResponder dialogs;
        ScopedDialogResponder useDialogs(&dialogs);
        LoopWatch watch;
        benchManyFields(watch, dialogs);
        benchLongValue(watch, longValue, false);
        benchLongValue(watch, longValue, true);
        benchLongValue(watch, 1000000, true);
    };
    if (fieldsOnly) {
        fieldsAtTheirLimits();
        return 0;
    }
    TestDatabase db;
    if (!db.isValid()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(db.error()));
        return 1;
    }
    const KeyedEntries library = fillDatabase(count);
    std::printf("%d snippets of %lld bytes of RTF each in one schema\n", count,
                static_cast<long long>(SampleSnippetRtf(1, true).size()));
    std::printf("peak memory before: %ld MB\n", peakKilobytes() / 1024);

    ScriptedResponder dialogs;
    ScopedDialogResponder useDialogs(&dialogs);
    QWidget window;
    window.resize(1000, 800);
    auto *composer = new SchemaComposer(&window);
    auto *editor = new RichEdit(&window);
    auto *toolBar = new FormatToolBar(&window);
    editor->setGeometry(200, 40, 800, 760);
    composer->LBSchem->setGeometry(0, 40, 200, 760);
    composer->setDocument(editor, toolBar);
    composer->setSnippetList(toolBar, [] { return KeyedEntry(); }, [&] { return library; });
    composer->LoadSchemaList();
    window.show();
    QCoreApplication::processEvents();
    LoopWatch watch;

    for (int round = 1; round <= rounds; ++round) {
        dialogs.answerYes(); // "replace the document?" once it holds one
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuMs();
        watch.restart();
        composer->CBSchem->SelectKey(SchemaKey);
        composer->CBSchemSelect();
        const qint64 composed = clock.elapsed();
        const double cpu = cpuMs() - cpu0;
        const qint64 paintGap = watch.longestPaintGap();
        editor->viewport()->repaint();
        const qint64 painted = clock.elapsed();
        const qint64 layout = waitForLayout(*editor, watch);
        std::printf("round %d: %d snippets, %d characters: composed %lld ms (cpu %.0f ms), first screen painted "
                    "%lld ms, laid out to the end %lld ms later (event loop waited at most %lld ms meanwhile)",
                    round, int(composer->LBSchem->count()), editor->textLength(), static_cast<long long>(composed), cpu,
                    static_cast<long long>(painted), static_cast<long long>(layout),
                    static_cast<long long>(watch.longestWait()));
        if (paintGap > 0)
            std::printf("; progress drawn at most %lld ms apart", static_cast<long long>(paintGap));
        std::printf("\n");
    }

    {
        // The same list, one statement per key, into a document off screen.
        QElapsedTimer clock;
        clock.start();
        const StoredSchema schema = ReadStoredSchema(SchemaKey);
        RichEdit scratch;
        PerKeySnippetSource perKey;
        ComposeSnippets(scratch, KeysOf(schema.entries), perKey);
        const qint64 perKeyMs = clock.elapsed();
        clock.restart();
        const StoredSchema batched = ReadStoredSchema(SchemaKey, true);
        DatabaseSnippetSource source(batched.rows);
        ComposeSnippets(scratch, KeysOf(batched.entries), source);
        std::printf("off screen: texts read one statement per key %lld ms, read in batches %lld ms\n",
                    static_cast<long long>(perKeyMs), static_cast<long long>(clock.elapsed()));
    }

    for (const char *what : {"into an empty list", "adding nothing"}) {
        if (std::strcmp(what, "into an empty list") == 0)
            composer->Wyczy1Click();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuMs();
        composer->Wstawwszystkiedoschematu1Click();
        const qint64 inserted = clock.elapsed();
        const double cpu = cpuMs() - cpu0;
        const qint64 layout = waitForLayout(*editor, watch);
        std::printf("\"Wstaw wszystkie do schematu\" of %d, %s: %lld ms (cpu %.0f ms), %d in the list; laid out "
                    "%lld ms later (event loop waited at most %lld ms)\n",
                    int(library.size()), what, static_cast<long long>(inserted), cpu,
                    int(composer->LBSchem->count()), static_cast<long long>(layout),
                    static_cast<long long>(watch.longestWait()));
    }
    std::printf("peak memory: %ld MB\n", peakKilobytes() / 1024);
    RichEdit fieldsEditor;
    fieldsEditor.resize(800, 600);
    fieldsEditor.show();
    QCoreApplication::processEvents();
    benchFields(fieldsEditor, count);
    fieldsAtTheirLimits();
    return 0;
}
