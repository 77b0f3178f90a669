/*
 * Each row is painted as a rectangle in the highlight or base colour of the view's active or
 * inactive group, then its display text is drawn at the top left after the style's indent. The
 * row's height comes from the style and its width from the base delegate. A tooltip request shows
 * the whole title only when the title is wider than the row less the indent.
 */
#include "ui/LBDrawItem.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

LBDrawItem::LBDrawItem(RowStyle style, QObject *parent) : QStyledItemDelegate(parent), m_style(style) {}

void LBDrawItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // Saving and restoring keeps this row's pen, font and clip from carrying over to the next row
    // drawn with the same painter.
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.brush(group, QPalette::Highlight)
                                            : option.palette.brush(group, QPalette::Base));
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // The clip keeps a long title from spilling into the neighbouring cell.
    painter->setClipRect(option.rect);
    const QRect textRect = option.rect.adjusted(m_style.textIndent, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize LBDrawItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height is fixed by the style whatever the font: 13 for ListRow and 16 for ComboRow.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_style.height);
}

QString LBDrawItem::rowHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString title = index.data(Qt::DisplayRole).toString();
    const int room = option.rect.width() - m_style.textIndent;
    // Example: a row 100 wide with indent 2 leaves room 98, so a title 120 wide is returned whole
    // and one 90 wide gives an empty hint.
    return option.fontMetrics.horizontalAdvance(title) > room ? title : QString();
}

bool LBDrawItem::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                           const QModelIndex &index)
{
    // Other help events and an invalid index go to the base delegate.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString hint = rowHint(option, index);
    // Hiding stops a tooltip left from another row from lingering; either way the event counts as
    // handled.
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), hint, view, option.rect);
    return true;
}
