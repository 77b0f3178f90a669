// Snippet storage on an embedded database: 1,000 inserts of ~4 KB compressed
// RTF, reading them back one key at a time as composing a document does, and
// the raw deflate/inflate throughput.

#include "store/Blob.h"
#include "store/Compression.h"
#include "store/Tables.h"
#include "store/TextUtils.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// RTF as a rich-edit control writes it: a header, then paragraphs of Polish
// words with \'xx escapes and formatting control words.
QByteArray rtfLikeText(QRandomGenerator &gen, int compressedTarget)
{
    // Words mix plain Polish, \'xx escapes and bold or italic control words, and each is picked at
    // random, so the rows do not repeat one another.
    static const char *words[] = {"umowa", "strony", "zobowi\\'b9zuj\\'b9", "si\\'ea", "do", "zachowania",
                                  "\\'9cwiadczenia", "wynagrodzenie", "\\'a7", "termin", "p\\'b3atno\\'9cci",
                                  "wykonawca", "zamawiaj\\'b9cy", "\\b", "\\b0", "\\i", "\\i0", "niniejszej",
                                  "pkt", "ust.", "z\\'b3otych", "dni", "roboczych", "od", "dnia"};
    QByteArray text = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Times New Roman;}}\r\n"
                      "\\viewkind4\\uc1\\pard\\lang1045\\f0\\fs20 ";
    // Grows the text eight lines at a time, each line twelve words with a number after each word,
    // and deflates the whole text again every round; it stops at the first size whose compressed
    // form reaches compressedTarget.
    for (;;) {
        for (int line = 0; line < 8; ++line) {
            for (int w = 0; w < 12; ++w) {
                text += words[gen.bounded(int(std::size(words)))];
                text += ' ';
                text += QByteArray::number(gen.bounded(100000));
                text += ' ';
            }
            text += "\\par\r\n";
        }
        // Deflates a copy because DeflateStream changes its argument in place, and the plain text
        // must keep growing.
        QByteArray packed = text;
        DeflateStream(packed);
        if (packed.size() >= compressedTarget)
            break;
    }
    // The closing brace is added after the size check, so the compressed size measured above does
    // not include it.
    return text + "}\r\n";
}

// For example, 4,000,000 bytes in 2e9 ns gives 4 / 2 = 2.0 MB/s; zero or negative ns yields 0
// rather than dividing by zero.
double mbPerSecond(qint64 bytes, qint64 ns) { return ns > 0 ? double(bytes) / 1e6 / (double(ns) / 1e9) : 0; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = 1000;
    TestDatabase db;
    if (!db.isValid()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(db.error()));
        return 1;
    }
    // The fixed seed makes every run build the same texts, so runs compare like with like; the
    // keys come from NewGid and are not seeded.
    QRandomGenerator gen(42);
    QList<QByteArray> texts;
    QStringList keys;
    qint64 rawBytes = 0, packedBytes = 0;
    for (int i = 0; i < rows; ++i) {
        texts << rtfLikeText(gen, 4096);
        keys << NewGid() + "DW";
        rawBytes += texts.last().size();
    }

    QElapsedTimer t;
    t.start();
    // Committing before and after each insert gives every row its own transaction, so the commit
    // is part of the per-row time.
    for (int i = 0; i < rows; ++i) {
        CommitIfActive();
        QueryPtr q = PrepareInsert(Sql::SnippetsTable);
        q->param("GID").setValue(keys[i]);
        q->param("TYTUL").setValue(QStringLiteral("Wycinek nr %1").arg(i));
        q->param("GIDS").setValue("S1DS");
        q->param("GIDG").setValue(" ");
        BindCompressedText(texts[i], q->param("WYCINEK"));
        // Reads the bound parameter back to total the compressed bytes stored; this happens inside
        // the timed loop.
        packedBytes += q->param("WYCINEK").value().toByteArray().size();
        q->execute();
        CommitIfActive();
    }
    const qint64 insertNs = t.nsecsElapsed();

    t.restart();
    qint64 readBytes = 0;
    // Reads one statement per key in insertion order and compares each text with the original, so
    // a wrong round trip exits with 1.
    for (int i = 0; i < rows; ++i) {
        QueryPtr q = OpenQuery(Sql::SnippetContent, {keys[i]});
        const QByteArray text = FieldToText(q->fieldByName("wycinek"));
        if (text != texts[i]) {
            std::fprintf(stderr, "row %d read back different bytes\n", i);
            return 1;
        }
        readBytes += text.size();
    }
    CommitIfActive();
    const qint64 readNs = t.nsecsElapsed();

    // The deflate and inflate loops work on this copy away from the database; inflate undoes the
    // same buffers, and its rate is reckoned on the RTF size in readBytes.
    QList<QByteArray> packed = texts;
    t.restart();
    for (QByteArray &b : packed)
        DeflateStream(b);
    const qint64 deflateNs = t.nsecsElapsed();
    t.restart();
    for (QByteArray &b : packed)
        InflateStream(b);
    const qint64 inflateNs = t.nsecsElapsed();

    std::printf("rows: %d, RTF %.1f KB each, compressed %.1f KB each (level 1)\n", rows,
                double(rawBytes) / rows / 1024, double(packedBytes) / rows / 1024);
    std::printf("insert (PrepareInsert + compress + execute + commit): %.1f ms total, %.3f ms/row\n",
                double(insertNs) / 1e6, double(insertNs) / 1e6 / rows);
    std::printf("read by key (OpenQuery + inflate): %.1f ms total, %.3f ms/row\n", double(readNs) / 1e6,
                double(readNs) / 1e6 / rows);
    std::printf("deflate: %.1f MB/s of RTF; inflate: %.1f MB/s of RTF\n", mbPerSecond(rawBytes, deflateNs),
                mbPerSecond(readBytes, inflateNs));
    CloseDatabase();
    return 0;
}
