#include "snippets/SnippetListBox.h"

#include "snippets/SnippetOrder.h"
#include "store/TextUtils.h"

#include <QKeyEvent>
#include <QPainter>

void LBDrawItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.brush(group, QPalette::Highlight)
                                            : option.palette.brush(group, QPalette::Base));
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->setClipRect(option.rect);
    const QString title = GetToken(1, index.data(Qt::DisplayRole).toString(), KeySeparator);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    painter->restore();
}

QSize LBDrawItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight);
}

SnippetListBox::SnippetListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QStringList SnippetListBox::entries() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void SnippetListBox::setEntries(QStringList entries, const QString &selectKey)
{
    SortSnippetEntries(entries);
    clear();
    addItems(entries);
    int selected = -1;
    if (!selectKey.isEmpty()) {
        for (int i = 0; i < entries.size() && selected < 0; ++i)
            if (GetToken(2, entries.at(i), KeySeparator) == selectKey)
                selected = i;
    }
    setCurrentRow(selected);
}

int SnippetListBox::addEntry(const QString &entry)
{
    const int row = SortedInsertRow(entries(), entry);
    insertItem(row, entry);
    return row;
}

QString SnippetListBox::selectedEntry() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QString SnippetListBox::selectedKey() const { return GetToken(2, selectedEntry(), KeySeparator); }

void SnippetListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit renameRequested();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SnippetListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    emit pressedOn();
}

void SnippetListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    emit renameRequested();
}
