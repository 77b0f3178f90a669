#include "editor/rtf/TabLeaderPainter.h"

#include "editor/rtf/RtfTabs.h"
#include "editor/rtf/RtfProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace rtf {

namespace {

// The stop a tab jumped to, chosen as Qt's layout chooses it: the first one
// past where the tab starts, both counted from the line's start (in the
// 64ths of a pixel the layout works in). -1: a default stop.
int stopFor(const QList<QTextOption::Tab> &tabs, qreal x)
{
    const qint64 at = qRound64(x * 64);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (qRound64(tabs.at(i).position * 64) > at)
            return int(i);
    }
    return -1;
}

// Fonts are measured and drawn at the resolution the document was laid out
// for (its layout's paint device, the screen when it has none), not the
// painter's: a document laid out for the screen may be drawn on a printer
// through a scaled painter.
struct Run {
    qreal left, right, baseline;
    QFont font;
    QColor color;
    QPaintDevice *layoutDevice = nullptr;
};

// A row of one character at the steps of its own width, counted from the
// block's left edge so that leaders of lines under each other line up.
void fillWithCharacter(QPainter &painter, const Run &run, qreal blockLeft, QChar character)
{
    const QFontMetricsF metrics(run.font, run.layoutDevice);
    const qreal step = metrics.horizontalAdvance(character);
    if (step <= 0)
        return;
    const qreal first = std::ceil((run.left - blockLeft) / step);
    const qreal last = std::floor((run.right - blockLeft) / step) - 1;
    if (last < first)
        return;
    // Laid out as the document's text is, so the painter's transform
    // applies to the glyphs as to the text around them.
    QTextLayout leader(QString(qsizetype(last - first + 1), character), run.font, run.layoutDevice);
    leader.beginLayout();
    QTextLine line = leader.createLine();
    leader.endLayout();
    if (!line.isValid())
        return;
    painter.setPen(run.color);
    leader.draw(&painter, QPointF(blockLeft + first * step, run.baseline - line.ascent()));
}

// A line where the font underlines, as wide as the tab.
void fillWithLine(QPainter &painter, const Run &run, qreal widthFactor)
{
    const QFontMetricsF metrics(run.font, run.layoutDevice);
    const qreal width = qMax<qreal>(1, metrics.lineWidth()) * widthFactor;
    painter.fillRect(QRectF(run.left, run.baseline + metrics.underlinePos(), run.right - run.left, width), run.color);
}

void drawLeader(QPainter &painter, const Run &run, qreal blockLeft, TabLeader leader)
{
    switch (leader) {
    case TabLeader::Dots: fillWithCharacter(painter, run, blockLeft, u'.'); break;
    case TabLeader::MiddleDots: fillWithCharacter(painter, run, blockLeft, QChar(0x00B7)); break;
    case TabLeader::Hyphens: fillWithCharacter(painter, run, blockLeft, u'-'); break;
    case TabLeader::Equals: fillWithCharacter(painter, run, blockLeft, u'='); break;
    case TabLeader::Underline: fillWithLine(painter, run, 1); break;
    case TabLeader::ThickLine: fillWithLine(painter, run, 2); break;
    case TabLeader::None: break;
    }
}

void paintLeaders(QPainter &painter, const QTextBlock &block, QPointF origin, const QFont &baseFont,
                  QPaintDevice *layoutDevice, const LeaderColors &colors)
{
    const QTextBlockFormat format = block.blockFormat();
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    const QList<TabLeader> leaders = tabLeaders(format);
    const QTextLayout *layout = block.layout();
    const int blockEnd = block.length() - 1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString text = fragment.text();
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text.at(k) != u'\t')
                continue;
            const int pos = fragment.position() - block.position() + int(k);
            const QTextLine line = layout->lineForTextPosition(pos);
            // A tab that ends a wrapped line leaves no gap in it to fill.
            if (!line.isValid() || (pos + 1 < blockEnd && layout->lineForTextPosition(pos + 1).lineNumber() != line.lineNumber()))
                continue;
            const qreal left = line.cursorToX(pos);
            const qreal right = line.cursorToX(pos + 1);
            const int stop = stopFor(tabs, left - line.cursorToX(line.textStart()));
            if (right <= left || stop < 0 || leaders.at(stop) == TabLeader::None)
                continue;
            const QTextCharFormat chars = fragment.charFormat();
            Run run{origin.x() + left, origin.x() + right, origin.y() + line.y() + line.ascent(),
                    chars.font().resolve(baseFont), colors.text, layoutDevice};
            const int at = block.position() + pos;
            if (at >= colors.selectionStart && at < colors.selectionEnd)
                run.color = colors.selectedText;
            else if (chars.hasProperty(QTextFormat::ForegroundBrush) && chars.foreground().style() != Qt::NoBrush)
                run.color = chars.foreground().color();
            drawLeader(painter, run, origin.x(), leaders.at(stop));
        }
    }
}

// A bar tab is a vertical line through the whole paragraph.
void paintBars(QPainter &painter, const QTextBlock &block, QPointF origin, const QRectF &rect,
               const QColor &textColor)
{
    const QTextLine first = block.layout()->lineAt(0);
    for (const qreal position : block.blockFormat().property(BarTabs).value<QList<qreal>>()) {
        const qreal x = origin.x() + first.x() + position;
        painter.fillRect(QRectF(x, rect.top(), 1, rect.height()), textColor);
    }
}

} // namespace

void paintTabLeaders(QPainter &painter, const QTextDocument &document, const QRectF &clip,
                     const LeaderColors &colors)
{
    QAbstractTextDocumentLayout *documentLayout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        const bool leaders = format.hasProperty(TabLeaders);
        const bool bars = format.hasProperty(BarTabs);
        if (!leaders && !bars)
            continue;
        const QRectF rect = documentLayout->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        if (!rect.intersects(clip) || !layout || layout->lineCount() == 0)
            continue;
        // The rectangle starts where the block's layout is placed (frames and
        // table cells included); its lines are placed relative to that.
        const QPointF origin = rect.topLeft();
        painter.save();
        if (leaders)
            paintLeaders(painter, block, origin, document.defaultFont(), documentLayout->paintDevice(), colors);
        if (bars)
            paintBars(painter, block, origin, rect, colors.text);
        painter.restore();
    }
}

} // namespace rtf
