// Feeds arbitrary bytes to the RTF reader, the plain-text export, the tab
// leader painter and the HTML mending. Run with
//   fuzz_rtfreader -max_len=65536 -timeout=10 -rss_limit_mb=2048 CORPUS_DIR
// Every crash or hang found belongs in tests/editor/data/fuzz-regressions/.

#include "editor/rtf/HtmlExport.h"
#include "editor/rtf/PlainTextExport.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/TabLeaderPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Fonts and images want a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    QTextCursor cursor(&document);
    if (rtf::looksLikeRtf(bytes))
        rtf::readRtf(bytes, cursor);
    else
        rtf::readPlainCp1250(bytes, cursor);
    const QString text = rtf::toPlainText(document);
    (void)text;
    // Leaders are drawn from the laid-out text: the top of the document.
    document.setTextWidth(400);
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    rtf::paintTabLeaders(painter, document, QRectF(image.rect()), {Qt::black, Qt::white, 0, 1});
    painter.end();
    // The HTML mending reads markup of any shape.
    const QString html = rtf::mendHtml(QString::fromLatin1(bytes));
    (void)html;
    return 0;
}
