#pragma once
// A drop-down list whose entries carry a hidden key after their visible text
// (visible text + KeySeparator + key). Typing filters the list to the entries
// that contain the typed text; the control can widen itself while open.
//
// Fill it with Clear(), AddEntry() per row, RememberItems(); read it with
// SelectedText()/SelectedKey(); react to the user's choice with selected().

#include <QComboBox>
#include <QStringList>
#include <QStyledItemDelegate>

class TNVXComboBox : public QComboBox {
    Q_OBJECT
public:
    // The whole entry of a row (the display role holds field 1 only).
    static constexpr int EntryRole = Qt::UserRole;

    explicit TNVXComboBox(QWidget *parent = nullptr);

    void AddEntry(const QString &entry);
    void RememberItems();       // full list := visible items
    void RestoreItems();        // visible items := full list
    void Clear();               // text, visible items and full list; the find text stays
    void DeleteSelected();
    QString SelectedText() const;
    QString SelectedKey() const;
    int IndexOfKey(const QString &key) const;
    int SelectKey(const QString &key);

    QStringList Items() const;  // the visible entries, keys included
    QStringList FullList() const { return m_full; }
    QString FindText() const { return m_findText; }
    QString ItemEntry(int index) const;

    QString userHint;
    bool alwaysAddToFindText = false;
    bool doubleWidthSelect = false;
    bool fullScreenSelect = false;
    void setSorted(bool sorted) { m_sorted = sorted; }
    bool sorted() const { return m_sorted; }

    // Field 1 (before the first separator) and field 2 of an entry.
    static QString EntryText(const QString &entry);
    static QString EntryKey(const QString &entry);

    void showPopup() override;
    void hidePopup() override;

signals:
    void selected(int index); // the user chose an entry

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event); // true when the key was used here
    void setVisibleItems(const QStringList &entries);
    void insertVisible(const QString &entry);
    void filterVisible();
    void requestFindBox();

    QStringList m_full;
    QString m_findText;
    bool m_sorted = false;
    bool m_showFindBox = false;
    int m_rememberedLeft = 0;
    int m_rememberedWidth = 0;
    bool m_widened = false;
};

// Draws field 1 of an entry, never its key.
class EntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
