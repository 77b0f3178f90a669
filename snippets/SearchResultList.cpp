/*
 * Fills the list with search results and paints each row from data kept on its item: setRows lays
 * out the keyed entries, then stores each row's place, excerpt text and hit spans under the custom
 * roles below, and ResultRowDelegate reads those roles to draw a title line and an excerpt line.
 * Enter and double clicks are turned into insertRequested.
 */
#include "snippets/SearchResultList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace {

// Item roles written by setRows and read only by the delegate.
enum Role { PlaceRole = Qt::UserRole + 10, ExcerptRole, HitsRole };

// Two lines: the title in bold with the place after it in the dimmer
// colour, then the excerpt with its hits in bold, each cut to the width.
class ResultRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Two font lines plus 6 px: 2 px above, 2 px below (the area's margins) and 2 px between
        // the lines; with a 16 px font a row is 38 px high.
        return QSize(option.rect.width(), 2 * option.fontMetrics.height() + 6);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // Text is cleared so the style draws only the background, selection and focus; the
        // delegate draws all text itself.
        base.text.clear();
        base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorRole text = selected ? QPalette::HighlightedText : QPalette::Text;
        const QRect area = option.rect.adjusted(3, 2, -3, -2);
        const int line = option.fontMetrics.height();
        painter->save();
        painter->setClipRect(option.rect);

        QFont bold = option.font;
        bold.setBold(true);
        const QString title = index.data(Qt::DisplayRole).toString();
        const QString place = index.data(PlaceRole).toString();
        painter->setPen(option.palette.color(QPalette::Active, text));
        painter->setFont(bold);
        const QString shownTitle = QFontMetrics(bold).elidedText(title, Qt::ElideRight, area.width());
        painter->drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          shownTitle);
        // The place starts 8 px after the title as shown (elided or not) and is drawn only if room
        // is left: in a 200 px area a title 150 px wide leaves 42 px for the place.
        const int afterTitle = QFontMetrics(bold).horizontalAdvance(shownTitle) + 8;
        if (!place.isEmpty() && afterTitle < area.width()) {
            painter->setFont(option.font);
            // Dimmer placeholder colour normally, but the selection's text colour on a selected
            // row so it stays readable.
            painter->setPen(option.palette.color(QPalette::Active, selected ? text : QPalette::PlaceholderText));
            painter->drawText(QRect(area.left() + afterTitle, area.top(), area.width() - afterTitle, line),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(place, Qt::ElideRight, area.width() - afterTitle));
        }
        drawExcerpt(painter, option, index, QPointF(area.left(), area.top() + line + 2), area.width());
        painter->restore();
    }

private:
    static void drawExcerpt(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                            QPointF at, int width)
    {
        QTextLayout layout(index.data(ExcerptRole).toString(), option.font);
        QList<QTextLayout::FormatRange> formats;
        const QVariantList hits = index.data(HitsRole).toList();
        for (const QVariant &hit : hits) {
            // hitsOf packs each hit as a QPoint of start and length into the excerpt's text.
            const QPoint span = hit.toPoint(); // (start, length)
            QTextLayout::FormatRange range;
            range.start = span.x();
            range.length = span.y();
            range.format.setFontWeight(QFont::Bold);
            formats << range;
        }
        layout.setFormats(formats);
        QTextOption wrap;
        // One unwrapped line; the clip rectangle passed to draw cuts the excerpt at the row's
        // width and one line's height.
        wrap.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(width);
        layout.endLayout();
        painter->setPen(option.palette.color(QPalette::Active, option.state & QStyle::State_Selected
                                                                   ? QPalette::HighlightedText
                                                                   : QPalette::Text));
        layout.draw(painter, at, {}, QRectF(at, QSizeF(width, option.fontMetrics.height() + 2)));
    }
};

QVariantList hitsOf(const search::Excerpt &excerpt)
{
    QVariantList hits;
    for (const search::WordSpan &hit : excerpt.hits)
        hits << QPoint(int(hit.start), int(hit.length));
    return hits;
}

} // namespace

SearchResultList::SearchResultList(QWidget *parent) : KeyedListBox(parent)
{
    setItemDelegate(new ResultRowDelegate(this));
    setFont(QFont());
}

void SearchResultList::setRows(const QList<SearchResultRow> &rows, const QString &keyToSelect)
{
    KeyedEntries entries;
    for (const SearchResultRow &row : rows)
        entries << row.entry;
    // Items are created first; item(i) is then paired with rows.at(i) to receive that row's extra
    // data.
    setEntries(entries);
    for (int i = 0; i < rows.size(); ++i) {
        const SearchResultRow &row = rows.at(i);
        QListWidgetItem *it = item(i);
        it->setData(PlaceRole, row.place);
        it->setData(ExcerptRole, row.excerpt.text);
        it->setData(HitsRole, hitsOf(row.excerpt));
        // Accessible name: the title, then ", place" and ": excerpt" only when each is non-empty.
        QString name = row.entry.title;
        if (!row.place.isEmpty())
            name += QStringLiteral(", ") + row.place;
        if (!row.excerpt.text.isEmpty())
            name += QStringLiteral(": ") + row.excerpt.text;
        it->setData(Qt::AccessibleTextRole, name);
        it->setToolTip(row.entry.title + (row.place.isEmpty() ? QString() : QStringLiteral(" (") + row.place + u')'));
    }
    // Selection happens after every row has its data, so the selected row paints complete.
    selectKey(keyToSelect);
}

void SearchResultList::keyPressEvent(QKeyEvent *event)
{
    // Both Return and the keypad's Enter are consumed here and never reach the base list.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit insertRequested();
        return;
    }
    KeyedListBox::keyPressEvent(event);
}

void SearchResultList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handles the click first so the selection is current; nothing is emitted when no row
    // is selected.
    KeyedListBox::mouseDoubleClickEvent(event);
    if (selectedRow() >= 0)
        emit insertRequested();
}
