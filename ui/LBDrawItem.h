#pragma once
// The one row drawer of the keyed lists and selectors: it fills the row in
// the view's colours for its state and writes the item's text (the title;
// the key is never drawn) at the row's top left, clipped to the row. A
// title cut off by the row's width shows whole in the row's hint.
//
// The snippet and schema lists use ListRow (13 pixels, text at the edge),
// the selectors ComboRow (16 pixels, text 2 pixels in).

#include <QStyledItemDelegate>

class LBDrawItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct RowStyle {
        int height;
        int textIndent;
    };
    static constexpr RowStyle ListRow{13, 0};
    static constexpr RowStyle ComboRow{16, 2};

    explicit LBDrawItem(RowStyle style, QObject *parent = nullptr);

    RowStyle rowStyle() const { return m_style; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The hint of a row: its whole title when the row cuts it off, else none.
    QString rowHint(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    RowStyle m_style;
};
