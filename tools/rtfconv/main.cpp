// rtfconv: reads RTF files through the program's own reader and writes them
// to standard output as plain text, HTML or RTF.

#include "editor/rtf/HtmlExport.h"
#include "editor/rtf/PlainTextExport.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char usage[] =
    "Usage: rtfconv --to text|html|rtf FILE...\n"
    "\n"
    "Reads each RTF FILE and writes it to standard output: as UTF-8 plain text\n"
    "(one line per paragraph and per table cell paragraph, list items with\n"
    "their labels), as HTML5 titled with the file's name, or as RTF written\n"
    "again by the program's writer.\n"
    "A file that does not start with {\\rtf is read as plain text in code page 1250.\n"
    "\n"
    "Exit status:\n"
    "  0  every file was read; a file with RTF errors from which text could\n"
    "     still be read is written and a warning goes to standard error, as\n"
    "     does one for content the reader left out (groups nested too deep)\n"
    "  1  a file could not be opened, or nothing could be read from it, or\n"
    "     standard output could not be written\n"
    "  2  wrong arguments\n";

enum class Format { Text, Html, Rtf };

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Returns false when nothing could be read from the file.
bool convert(const QString &path, Format format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rtfconv: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    const QByteArray data = file.readAll();
    QTextDocument document;
    QTextCursor cursor(&document);
    if (rtf::looksLikeRtf(data)) {
        const rtf::ReadResult result = rtf::readRtf(data, cursor);
        for (const QString &warning : result.warnings)
            std::fprintf(stderr, "rtfconv: %s: %s\n", qPrintable(path), qPrintable(warning));
        if (!result.ok) {
            const bool empty = document.isEmpty();
            std::fprintf(stderr, "rtfconv: %s: %s%s\n", qPrintable(path), qPrintable(result.error),
                         empty ? "; nothing could be read" : "; writing what was read");
            if (empty)
                return false;
        }
    } else {
        rtf::readPlainCp1250(data, cursor);
    }
    switch (format) {
    case Format::Text: writeOut(rtf::toPlainText(document).toUtf8()); break;
    case Format::Html:
        // An HTML document needs a title; the file's name serves.
        document.setMetaInformation(QTextDocument::DocumentTitle, QFileInfo(path).completeBaseName());
        writeOut(rtf::toHtml(document).toUtf8());
        break;
    case Format::Rtf: writeOut(rtf::writeRtf(document)); break;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Format format = Format::Text;
    QStringList files;
    bool formatGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (!std::strcmp(arg, "--to") && i + 1 < argc) {
            const char *name = argv[++i];
            formatGiven = true;
            if (!std::strcmp(name, "text")) format = Format::Text;
            else if (!std::strcmp(name, "html")) format = Format::Html;
            else if (!std::strcmp(name, "rtf")) format = Format::Rtf;
            else formatGiven = false;
            if (!formatGiven) {
                std::fprintf(stderr, "rtfconv: unknown format '%s'\n%s", name, usage);
                return 2;
            }
            continue;
        }
        files.append(QString::fromLocal8Bit(arg));
    }
    if (files.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Plain text needs no GUI application, and starting one costs more than
    // reading a small file; HTML and RTF ask for fonts, which need one. The
    // offscreen platform needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (format == Format::Text) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    int status = 0;
    for (const QString &path : std::as_const(files)) {
        if (!convert(path, format))
            status = 1;
    }
    // A write that failed (a full disk, say) must not pass for a finished
    // conversion.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("rtfconv: cannot write standard output\n", stderr);
        return 1;
    }
    return status;
}
