// Throughput of the RTF reader: RTF -> document, and RTF -> document -> plain
// text, on a large generated document (rich-edit style paragraphs with Polish
// letters, formatting, lists and tables) and on the corpus of other programs'
// files (FOLIANTO_RTF_CORPUS).
//
//   bench_rtf                 run and print MB/s
//   bench_rtf --write FILE    only write the generated document (for bench/rtf-peers.sh)

#include "editor/rtf/PlainTextExport.h"
#include "editor/rtf/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <ctime>

namespace {

// The generator keeps appending until the document reaches this size, so it ends a little past 6
// MiB, because a whole paragraph, list or table is added before each check.
constexpr qint64 TargetSize = 6 * 1024 * 1024;
// Each measurement runs this many times and keeps the fastest, which damps noise from other work
// on the machine.
constexpr int Repeats = 3;

// Takes six sentences from the five-entry table, starting at n % 5, so neighbouring paragraphs
// differ. For n = 3 the order is 3, 4, 0, 1, 2, 3.
QByteArray paragraph(int n)
{
    // "Zażółć gęślą jaźń" and friends as a rich-edit control writes them.
    static const char *const sentences[] = {
        "Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1. ",
        "Umowa zawarta w dniu {\\b 12 maja} pomi\\'eadzy stronami, zwanymi dalej {\\i Zamawiaj\\'b9cym}. ",
        "\\'a7 3. Wykonawca zobowi\\'b9zuje si\\'ea do {\\ul terminowego} wykonania prac. ",
        "{\\cf1 Termin p\\'b3atno\\'9cci} wynosi 14 dni od dnia dor\\'eaczenia faktury. ",
        "\\'8crodki trwa\\'b3e, \\'afaglowanie i \\'a3\\'f3d\\'9f \\endash  przyk\\'b3ady nazw w\\'b3asnych. ",
    };
    // \pard resets the paragraph formatting, so each paragraph stands alone rather than inheriting
    // the previous one's properties.
    QByteArray p = "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang1045 ";
    for (int i = 0; i < 6; ++i)
        p += sentences[(n + i) % 5];
    return p + "\\par\r\n";
}

// Builds four bullet items in the old \pn style, each with a \pntext fallback that a reader may
// render literally.
QByteArray bulletList(int n)
{
    QByteArray l;
    for (int i = 0; i < 4; ++i) {
        l += "{\\pntext\\f1\\'B7\\tab}";
        // Only the first item carries the \*\pn list description; the later items rely on the
        // paragraph state it set.
        if (i == 0)
            l += "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}";
        l += "\\fi-360\\li720\\sa200 Punkt listy " + QByteArray::number(n) + "." + QByteArray::number(i)
            + " z\\'b3o\\'bfony z {\\b kilku} s\\'b3\\'f3w.\\par\r\n";
    }
    // The \pard after the list clears its indents, so the next paragraph does not stay indented.
    return "\\pard" + l + "\\pard\r\n";
}

// Builds a five-row, three-column table whose cell right edges are at 3000, 6000 and 9000 twips.
QByteArray table(int n)
{
    QByteArray t;
    for (int row = 0; row < 5; ++row) {
        t += "\\trowd\\trgaph108\\trleft-108\\cellx3000\\cellx6000\\cellx9000\r\n\\pard\\intbl ";
        for (int cell = 0; cell < 3; ++cell)
            t += "Kom\\'f3rka " + QByteArray::number(n) + ":" + QByteArray::number(row) + ":"
                + QByteArray::number(cell) + "\\cell ";
        t += "\\row\r\n";
    }
    return t + "\\pard\r\n";
}

// A header in the rich-edit style declares code page 1250, two fonts and one extra colour,
// followed by the body loop.
QByteArray generate()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1045"
                     "{\\fonttbl{\\f0\\fnil\\fcharset238 Calibri;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
                     "{\\colortbl ;\\red192\\green0\\blue0;}\r\n"
                     "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n";
    for (int n = 0; rtf.size() < TargetSize; ++n) {
        rtf += paragraph(n);
        // Lists go in at n = 10, 50, 90, …, and tables at n = 50, 150, …. At n = 50 a list and
        // then a table follow the paragraph.
        if (n % 40 == 10)
            rtf += bulletList(n);
        if (n % 100 == 50)
            rtf += table(n);
    }
    return rtf + "}\r\n";
}

// Processor time of this process: on a shared, busy machine wall time says
// more about the neighbours than about the reader.
qint64 cpuNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Timing {
    double readSeconds = 0;
    double textSeconds = 0;
};

Timing measure(const QList<QByteArray> &inputs)
{
    // Both timings start far above any real run, so the first repeat always replaces them.
    Timing best{1e9, 1e9};
    for (int r = 0; r < Repeats; ++r) {
        qint64 readNs = 0, totalNs = 0;
        for (const QByteArray &input : inputs) {
            const qint64 start = cpuNanoseconds();
            QTextDocument doc;
            QTextCursor cursor(&doc);
            rtf::readRtf(input, cursor);
            // Read time stops here, while the total keeps the same start, so it covers reading
            // plus plain-text export.
            readNs += cpuNanoseconds() - start;
            const QString text = rtf::toPlainText(doc);
            const QByteArray utf8 = text.toUtf8();
            totalNs += cpuNanoseconds() - start;
            // The UTF-8 conversion is inside the timed span, as part of producing text output.
            Q_UNUSED(utf8);
        }
        // Minimums are kept separately, so the best read and the best read+text may come from
        // different repeats.
        best.readSeconds = qMin(best.readSeconds, readNs / 1e9);
        best.textSeconds = qMin(best.textSeconds, totalNs / 1e9);
    }
    return best;
}

void report(const char *name, const QList<QByteArray> &inputs)
{
    qint64 bytes = 0;
    for (const QByteArray &b : inputs)
        bytes += b.size();
    const Timing t = measure(inputs);
    // Megabytes are decimal, so the 6 MiB target reports as about 6.29 MB.
    const double mb = bytes / 1e6;
    std::printf("%-28s %8.2f MB  read %7.1f MB/s  read+text %7.1f MB/s (processor time)\n", name, mb, mb / t.readSeconds,
                mb / t.textSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    // The write mode needs exactly two arguments and creates no GUI application.
    if (argc == 3 && QByteArray(argv[1]) == "--write") {
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly) || out.write(generate()) < 0) {
            std::fprintf(stderr, "bench_rtf: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    // The offscreen platform lets QGuiApplication, which QTextDocument needs, start without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    report("generated document", {generate()});

    const QString corpus = qEnvironmentVariable("FOLIANTO_RTF_CORPUS", QStringLiteral("../shared/rtf-corpus"));
    QList<QByteArray> files;
    const QDir dir(corpus);
    // Only *.rtf files directly in the directory are read; files that fail to open are skipped.
    for (const QString &name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files.append(f.readAll());
    }
    if (files.isEmpty())
        std::printf("corpus: none found at %s (set FOLIANTO_RTF_CORPUS)\n", qPrintable(corpus));
    else
        report(qPrintable(QStringLiteral("corpus (%1 files)").arg(files.size())), files);
    return 0;
}
