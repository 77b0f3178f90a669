// Composing a large schema: 500 stored snippets of about 3 KB of rich-edit
// RTF each, a third of them numbered sections, read from an embedded
// database and built into a shown editor. Prints the time from the choice of
// the schema to a laid-out, painted document, and the process's peak memory.
// Then the fields of such a document (markers in every snippet, one field in
// 200 of them): finding them, filling and emptying the field of 200 places,
// and filling it key by key as the user types.

#include "bench/SampleLibrary.h"
#include "editor/DocumentFields.h"
#include "editor/RichEdit.h"
#include "schemas/Composition.h"
#include "schemas/SchemaQueries.h"
#include "store/Blob.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr int SnippetCount = 500;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString fillDatabase()
{
    QByteArray content;
    for (int n = 0; n < SnippetCount; ++n) {
        const QString key = NewGid() + QStringLiteral("DW");
        QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SnippetsTable));
        q->param(QStringLiteral("GID")).setValue(key);
        q->param(QStringLiteral("TYTUL")).setValue(QStringLiteral("Wycinek %1").arg(n));
        q->param(QStringLiteral("GIDS")).setValue(QStringLiteral("BENCHDS"));
        q->param(QStringLiteral("GIDG")).setValue(QStringLiteral(" "));
        BindCompressedText(SampleSnippetRtf(n, n % 3 == 0), q->param(QStringLiteral("WYCINEK")));
        q->execute();
        content += key.toLatin1() + "\r\n";
    }
    QueryPtr q = PrepareInsert(QString::fromLatin1(Sql::SchemasTable));
    q->param(QStringLiteral("GID")).setValue(QStringLiteral("BENCHDS"));
    q->param(QStringLiteral("TYTUL")).setValue(QStringLiteral("Duży schemat"));
    BindCompressedText(content, q->param(QStringLiteral("SCHEMAT")));
    q->execute();
    CommitIfActive();
    return QStringLiteral("BENCHDS");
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

// Wall-clock time and this thread's processor time: on a machine shared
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
    static double cpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

void showNow(RichEdit &editor)
{
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
}

void benchFields(RichEdit &editor)
{
    editor.clear();
    QStringList keys;
    for (int n = 0; n < SnippetCount; ++n)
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestDatabase db;
    if (!db.isValid()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(db.error()));
        return 1;
    }
    const QString schemaKey = fillDatabase();
    std::printf("stored RTF per snippet: %lld bytes\n", static_cast<long long>(SampleSnippetRtf(1, true).size()));
    std::printf("peak memory before: %ld MB\n", peakKilobytes() / 1024);

    RichEdit editor;
    editor.resize(800, 600);
    editor.show();
    QCoreApplication::processEvents();

    for (int round = 1; round <= 3; ++round) {
        editor.clear();
        QCoreApplication::processEvents();
        QElapsedTimer total;
        total.start();
        const StoredSchema schema = ReadStoredSchema(schemaKey);
        const qint64 readMs = total.elapsed();
        editor.setReadOnly(false);
        DatabaseSnippetSource source;
        const CompositionResult result = ComposeSnippets(editor, KeysOf(schema.entries), source);
        editor.setReadOnly(true);
        const qint64 composedMs = total.elapsed();
        // On screen: the whole document laid out and the first page painted.
        editor.document()->documentLayout()->documentSize();
        editor.viewport()->repaint();
        QCoreApplication::processEvents();
        const qint64 shownMs = total.elapsed();
        std::printf("round %d: %d snippets, %d numbered, %d characters; list read %lld ms, composed %lld ms, "
                    "on screen %lld ms\n",
                    round, int(result.ranges.size()), result.numbered, editor.textLength(),
                    static_cast<long long>(readMs), static_cast<long long>(composedMs - readMs),
                    static_cast<long long>(shownMs));
    }
    std::printf("peak memory: %ld MB\n", peakKilobytes() / 1024);
    benchFields(editor);
    return 0;
}
