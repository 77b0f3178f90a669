#pragma once
// A drop-down list of keyed entries (ui/KeyedEntry.h): each item shows the
// entry's title and keeps its key in the item data. Typing filters the list
// to the entries whose joined text (title and key) contains the typed text;
// the control can widen itself while open. A sorted box orders its entries
// with KeyedEntryLess (Polish order of titles, then keys).
//
// Fill it with SetEntries(), which is Clear(), AddEntry() per row and
// RememberItems(); Clear() also drops a find text left from typing, so a
// refill never hides entries. Nothing is selected after a fill.
// Read it with SelectedEntry()/SelectedText()/SelectedKey(); choose with
// SelectKey(); react to the user's choice with selected().
// Commands that change a record change its entry in place:
//   box->RenameKey(key, title)   every entry of that key, shown and full list
//   box->RemoveKey(key)          every entry of that key, shown and full list
// The shown entries keep their places; the next refill sorts them again.

#include "ui/KeyedEntry.h"

#include <QComboBox>
#include <QStringList>

class TNVXComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TNVXComboBox(QWidget *parent = nullptr);

    void SetEntries(const KeyedEntries &entries); // a refill: nothing selected
    void AddEntry(const KeyedEntry &entry);
    void RememberItems();       // full list := visible items
    void RestoreItems();        // visible items := full list
    void Clear();               // text, visible items, full list and find text
    void DeleteSelected();
    int RenameKey(const QString &key, const QString &title); // returns the shown entries renamed
    int RemoveKey(const QString &key);                       // returns the shown entries removed
    KeyedEntry SelectedEntry() const; // empty when nothing is selected
    QString SelectedText() const;
    QString SelectedKey() const;
    int IndexOfKey(const QString &key) const;
    int SelectKey(const QString &key);

    KeyedEntries Items() const;  // the visible entries
    KeyedEntries FullList() const { return m_full; }
    QString FindText() const { return m_findText; }
    KeyedEntry ItemEntry(int index) const;

    QString userHint;
    bool alwaysAddToFindText = false;
    bool doubleWidthSelect = false;
    bool fullScreenSelect = false;
    void setSorted(bool sorted) { m_sorted = sorted; }
    bool sorted() const { return m_sorted; }

    // The hint for the mouse: the selected title when the face cuts it off,
    // then userHint (each once).
    QString HintText() const;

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
    void setVisibleItems(const KeyedEntries &entries);
    void insertVisible(const KeyedEntry &entry);
    void removeVisible(int index);
    void filterVisible();
    bool matchesFind(const KeyedEntry &entry) const;
    void requestFindBox();

    KeyedEntries m_full;
    QString m_findText;
    bool m_sorted = false;
    bool m_showFindBox = false;
    int m_rememberedLeft = 0;
    int m_rememberedWidth = 0;
    bool m_widened = false;
};
