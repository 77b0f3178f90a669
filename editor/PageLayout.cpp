#include "editor/PageLayout.h"

#include "core/Units.h"
#include "editor/rtf/PageSetup.h"
#include "editor/rtf/RtfProperties.h"
#include "editor/rtf/TabLeaderPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace pagelayout {

namespace {

// The layout lays a long document out a piece at a time and leaves the rest
// for later (the event loop, or whoever asks for a position beyond it). A
// change that arrives while pieces remain is laid out from the changed
// paragraph on, but the paragraphs past the laid-out part are then passed
// over without lines of their own: they take no room, the layout counts
// itself complete, and the pages end early with no sign of what is missing.
// So a paginated document is changed only once its layout is finished.
void finishLayout(const QTextDocument &doc) { (void)doc.documentLayout()->documentSize(); }

// The page, counted from 0, on which a line of the block stands. The layout
// never lets a line cross a page's edge, so its top tells the page.
int pageOfLine(const QTextDocument &doc, const QTextBlock &block, int line)
{
    const QRectF box = doc.documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    qreal top = box.top();
    if (layout && layout->lineCount() > 0)
        top += layout->lineAt(qBound(0, line, layout->lineCount() - 1)).y();
    return int(top / doc.pageSize().height());
}

int lastLine(const QTextBlock &block)
{
    return block.layout() ? block.layout()->lineCount() - 1 : 0;
}

// The height a run of blocks takes, from the first one's top to the first
// line's bottom of last.
qreal runHeight(const QTextDocument &doc, const QTextBlock &first, const QTextBlock &last)
{
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    qreal bottom = layout->blockBoundingRect(last).top();
    if (last.layout() && last.layout()->lineCount() > 0) {
        const QTextLine line = last.layout()->lineAt(0);
        bottom += line.y() + line.height();
    }
    return bottom - layout->blockBoundingRect(first).top();
}

void breakBefore(QTextBlock block)
{
    QTextBlockFormat format;
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).mergeBlockFormat(format);
}

} // namespace

bool KeepsWithNext(const QTextBlock &block) { return block.blockFormat().boolProperty(rtf::KeepWithNext); }

void SetKeepWithNext(QTextCursor &cursor)
{
    QTextBlockFormat format;
    format.setProperty(rtf::KeepWithNext, true);
    cursor.mergeBlockFormat(format);
}

int KeepParagraphsTogether(QTextDocument &doc)
{
    if (doc.pageSize().height() <= 0)
        return 0;
    // The text area of a page: the root frame's margins come off every page.
    const QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    const qreal body = doc.pageSize().height() - frame.topMargin() - frame.bottomMargin();
    // A change to a finished layout is laid out to the document's end at
    // once, so it stays finished through the breaks made below.
    finishLayout(doc);
    int moved = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!KeepsWithNext(block) || !block.next().isValid())
            continue;
        const QTextBlock first = block;
        QTextBlock kept = block.next();
        while (KeepsWithNext(kept) && kept.next().isValid())
            kept = kept.next();
        // The run is apart when the first line of the paragraph it keeps
        // with stands on a later page than the run's start.
        const int startPage = pageOfLine(doc, first, 0);
        const bool apart = pageOfLine(doc, kept, 0) != startPage
                           || pageOfLine(doc, kept.previous(), lastLine(kept.previous())) != startPage;
        if (apart && runHeight(doc, first, kept) <= body
            && first.blockFormat().pageBreakPolicy() == QTextFormat::PageBreak_Auto) {
            breakBefore(first); // the layout moves it and all after it on
            ++moved;
        }
        block = kept.previous();
    }
    return moved;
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

} // namespace

// The copy is laid out in the editor's own units on pages of the device's
// printable size scaled to them, and drawn through a painter scaled back.
PagedDocument::PagedDocument(const QTextDocument &source, const QPagedPaintDevice &device)
    : m_doc(source.clone())
{
    const QSizeF dpi = layoutDpi();
    m_scale = QSizeF(device.logicalDpiX() / dpi.width(), device.logicalDpiY() / dpi.height());
    m_page = QSizeF(device.width() / m_scale.width(), device.height() / m_scale.height());
    const qreal marginX = rtf::A4Page.marginTwips / 1440.0 * dpi.width();
    const qreal marginY = rtf::A4Page.marginTwips / 1440.0 * dpi.height();
    QTextFrameFormat frame = m_doc->rootFrame()->frameFormat();
    frame.setLeftMargin(marginX);
    frame.setRightMargin(marginX);
    frame.setTopMargin(marginY);
    frame.setBottomMargin(marginY);
    m_doc->rootFrame()->setFrameFormat(frame);
    m_doc->setPageSize(m_page);
    m_kept = KeepParagraphsTogether(*m_doc);

    // The number ends at the text's right edge, 5 points below its bottom.
    const QFontMetricsF numberFont(m_doc->defaultFont(), &device);
    const double fivePoints = 5.0 * device.logicalDpiY() / units::PointsPerInch;
    m_numberAt = QPointF((m_page.width() - marginX) * m_scale.width(),
                         (m_page.height() - marginY) * m_scale.height() + numberFont.ascent() + fivePoints);
}

PagedDocument::~PagedDocument() = default;

int PagedDocument::pageCount() const { return m_doc->pageCount(); }

void PagedDocument::drawPage(QPainter &painter, int number) const
{
    const QRectF view(0, (number - 1) * m_page.height(), m_page.width(), m_page.height());
    painter.save();
    painter.scale(m_scale.width(), m_scale.height());
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black); // paper is white whatever the desktop's colours
    m_doc->documentLayout()->draw(&painter, context);
    rtf::paintTabLeaders(painter, *m_doc, view, {Qt::black, Qt::black, 0, 0});
    painter.restore();

    painter.save();
    painter.setFont(m_doc->defaultFont());
    const QString text = QString::number(number);
    painter.drawText(QPointF(m_numberAt.x() - painter.fontMetrics().horizontalAdvance(text), m_numberAt.y()), text);
    painter.restore();
}

} // namespace pagelayout
