// Composing a large schema: 500 stored snippets of about 3 KB of rich-edit
// RTF each, a third of them numbered sections, read from an embedded
// database and built into a shown editor. Prints the time from the choice of
// the schema to a laid-out, painted document, and the process's peak memory.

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

// About 3 KB in the dialect a rich-edit control writes: font and colour
// tables, CP1250 escapes, bold runs, several paragraphs.
QByteArray snippetRtf(int n, bool numbered)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\froman\\fcharset238 Times New "
                     "Roman;}{\\f1\\fswiss\\fcharset238 Arial;}}\r\n{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
                     "\\viewkind4\\uc1\\pard\\qj\\f0\\fs24 ";
    rtf += numbered ? "\\'a7 " : "";
    rtf += "\\b Postanowienie " + QByteArray::number(n) + "\\b0\\par\r\n";
    const QByteArray sentence = "Strony zgodnie o\\'9bwiadczaj\\'b9, \\'bfe przedmiot umowy zosta\\'b3 "
                                "wydany w stanie przydatnym do um\\'f3wionego u\\'bfytku, a wszelkie "
                                "zastrze\\'bfenia zg\\'b3oszone zostan\\'b9 na pi\\'9cmie. ";
    int paragraph = 0;
    while (rtf.size() < 3000) {
        rtf += "\\pard\\fi-283\\li283\\qj ";
        rtf += QByteArray::number(++paragraph) + ". ";
        rtf += paragraph % 2 ? "\\cf1 " : "\\cf0 ";
        rtf += sentence + sentence + "\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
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
        BindCompressedText(snippetRtf(n, n % 3 == 0), q->param(QStringLiteral("WYCINEK")));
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
    std::printf("stored RTF per snippet: %lld bytes\n", static_cast<long long>(snippetRtf(1, true).size()));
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
