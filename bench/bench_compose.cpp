// Composing a large schema: 500 stored snippets of about 3 KB of rich-edit
// RTF each, a third of them numbered sections, read from an embedded
// database and built into a shown editor. Prints the time from the choice of
// the schema to a laid-out, painted document, and the process's peak memory.

#include "bench/SampleLibrary.h"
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
    return 0;
}
