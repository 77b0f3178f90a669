#include "editor/DocumentFiles.h"

#include "core/Units.h"
#include "editor/FileDialogs.h"
#include "editor/OdtExport.h"
#include "editor/PageLayout.h"
#include "editor/RichEdit.h"
#include "editor/RichTextOps.h"
#include "editor/rtf/PageSetup.h"
#include "editor/rtf/TabLeaderPainter.h"
#include "ui/mojeDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

DocumentFiles::DocumentFiles(RichEdit *editor, QWidget *owner, QObject *parent)
    : QObject(parent), m_editor(editor), m_owner(owner),
      m_realDialogs(std::make_unique<RealDocumentFileDialogs>())
{
}

DocumentFiles::~DocumentFiles() = default;

void DocumentFiles::setDialogs(DocumentFileDialogs *dialogs) { m_dialogs = dialogs; }

DocumentFileDialogs &DocumentFiles::dialogs() const
{
    return m_dialogs ? *m_dialogs : *m_realDialogs;
}

bool DocumentFiles::withFile(const QString &fileName, const std::function<void()> &work)
{
    if (fileName.isEmpty())
        return false; // the dialog was cancelled
    try {
        work();
    } catch (const RichEditError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

void DocumentFiles::ToolButton1Click()
{
    const QString fileName = dialogs().openFileName(m_owner);
    if (withFile(fileName, [&] { m_editor->loadFromFile(fileName); }))
        emit documentLoaded();
}

void DocumentFiles::Zapiszjako1Click()
{
    if (m_mayLeave && !m_mayLeave())
        return;
    const QString fileName = dialogs().saveFileName(m_owner);
    const bool saved = withFile(fileName, [&] {
        if (odt::IsOdtFileName(fileName))
            odt::WriteOdt(*m_editor->document(), fileName);
        else
            m_editor->saveToFile(fileName);
    });
    if (saved)
        emit documentSaved();
}

namespace {

// Text laid out without a paint device, as the editor's is, is measured at
// the primary screen's logical resolution.
QSizeF layoutDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return QSizeF(qRound(screen->logicalDotsPerInchX()), qRound(screen->logicalDotsPerInchY()));
    return QSizeF(units::DocumentDpi, units::DocumentDpi);
}

// One page of a paginated document: view is the page's rectangle in the
// document, scale takes the document's units to the device's.
void drawPage(QPainter &painter, const QTextDocument &doc, const QRectF &view, QSizeF scale)
{
    painter.save();
    painter.scale(scale.width(), scale.height());
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black); // paper is white whatever the desktop's colours
    doc.documentLayout()->draw(&painter, context);
    rtf::paintTabLeaders(painter, doc, view, {Qt::black, Qt::black, 0, 0});
    painter.restore();
}

// The page number, right-aligned to the text's right edge, just below its
// bottom margin; in device coordinates.
void drawPageNumber(QPainter &painter, const QTextDocument &doc, int number, QPointF where)
{
    painter.setFont(doc.defaultFont());
    const QString text = QString::number(number);
    painter.drawText(QPointF(where.x() - painter.fontMetrics().horizontalAdvance(text), where.y()), text);
}

} // namespace

// The pages show the document as the editor does: a copy is laid out in the
// editor's own units (where its tab stops and bar tabs are kept) on pages of
// the device's printable size with 2 cm margins, a paragraph that keeps with
// the next one is moved to the next page rather than left alone at a page's
// foot, and each page is drawn through a painter scaled to the device, the
// tab leaders over it.
void DocumentFiles::PrintDocument(const RichEdit &editor, QPagedPaintDevice &device)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    const std::unique_ptr<QTextDocument> doc(editor.document()->clone());
    const QSizeF dpi = layoutDpi();
    const qreal scaleX = device.logicalDpiX() / dpi.width();
    const qreal scaleY = device.logicalDpiY() / dpi.height();
    const QSizeF page(device.width() / scaleX, device.height() / scaleY);
    const qreal marginX = rtf::A4Page.marginTwips / 1440.0 * dpi.width();
    const qreal marginY = rtf::A4Page.marginTwips / 1440.0 * dpi.height();
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setLeftMargin(marginX);
    frame.setRightMargin(marginX);
    frame.setTopMargin(marginY);
    frame.setBottomMargin(marginY);
    doc->rootFrame()->setFrameFormat(frame);
    doc->setPageSize(page);
    pagelayout::KeepParagraphsTogether(*doc);

    const QFontMetricsF numberFont(doc->defaultFont(), &device);
    const double fivePoints = 5.0 * device.logicalDpiY() / units::PointsPerInch;
    const QPointF numberAt((page.width() - marginX) * scaleX,
                           (page.height() - marginY) * scaleY + numberFont.ascent() + fivePoints);
    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (int number = 1; number <= doc->pageCount(); ++number) {
        if (!ranges.isEmpty() && !ranges.contains(number))
            continue;
        if (!first && !device.newPage())
            return;
        first = false;
        drawPage(painter, *doc, QRectF(0, (number - 1) * page.height(), page.width(), page.height()),
                 QSizeF(scaleX, scaleY));
        drawPageNumber(painter, *doc, number, numberAt);
    }
}

void DocumentFiles::Drukuj1Click()
{
    if (m_mayLeave && !m_mayLeave())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Vellumar"));
    if (!dialogs().choosePrinter(m_owner, printer))
        return;
    PrintDocument(*m_editor, printer);
    if (printer.printerState() == QPrinter::Error)
        ShowError(QStringLiteral("Nie można wydrukować dokumentu."));
}

void DocumentFiles::WritePdf(const RichEdit &editor, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw RichEditError::cannotWrite(fileName, file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(QFileInfo(fileName).completeBaseName());
        pdf.setCreator(QStringLiteral("Vellumar"));
        PrintDocument(editor, pdf);
    } // the writer finishes the file when it goes
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw RichEditError::cannotWrite(fileName, file.errorString());
}

void DocumentFiles::ZapiszjakoPDF1Click()
{
    if (m_mayLeave && !m_mayLeave())
        return;
    const QString fileName = dialogs().pdfFileName(m_owner);
    withFile(fileName, [&] { WritePdf(*m_editor, fileName); });
}
