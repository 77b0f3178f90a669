#include "editor/PageLayout.h"

#include "editor/rtf/RtfProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace pagelayout {

namespace {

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

} // namespace pagelayout
