#include "ui/TNVXComboBox.h"

#include "ui/LBDrawItem.h"
#include "ui/mojeDialog.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>

#include <algorithm>

namespace {

constexpr int kVisibleRows = 20;

QString upper(const QString &text) { return QLocale().toUpper(text); }

// The entries as the older clients held them: one joined text per line.
QString joinedLines(const KeyedEntries &entries)
{
    QStringList lines;
    for (const KeyedEntry &e : entries)
        lines << e.joined();
    return lines.join(QLatin1Char('\n'));
}

// The list drops below the face, never over it, so the find text typed on
// the face stays in sight while the list is open.
class DropBelowStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TNVXComboBox::TNVXComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    auto *style = new DropBelowStyle;
    style->setParent(this);
    setStyle(style);
    setMaxVisibleItems(kVisibleRows);
    setItemDelegate(new LBDrawItem(LBDrawItem::ComboRow, this));
    setMouseTracking(true);
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &TNVXComboBox::selected);
}

KeyedEntry TNVXComboBox::ItemEntry(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return {itemText(index), itemData(index, KeyedEntry::KeyRole).toString()};
}

KeyedEntries TNVXComboBox::Items() const
{
    KeyedEntries out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << ItemEntry(i);
    return out;
}

void TNVXComboBox::insertVisible(const KeyedEntry &entry)
{
    int at = count();
    if (m_sorted) {
        // After the last entry that sorts before or with it; a binary search,
        // since filtering refills the whole list at every key typed.
        int low = 0;
        while (low < at) {
            const int mid = low + (at - low) / 2;
            if (!KeyedEntryLess(entry, ItemEntry(mid)))
                low = mid + 1;
            else
                at = mid;
        }
    }
    // The toolkit selects the first entry put into an empty list; this list
    // keeps "nothing selected" until someone selects.
    const bool noneSelected = currentIndex() < 0;
    insertItem(at, entry.title, entry.key);
    if (noneSelected)
        setCurrentIndex(-1);
}

void TNVXComboBox::setVisibleItems(const KeyedEntries &entries)
{
    QComboBox::clear();
    for (const KeyedEntry &e : entries)
        insertVisible(e);
}

// The filter looks at the whole entry, key included, as the older clients
// did: a typed digit may match a key.
bool TNVXComboBox::matchesFind(const KeyedEntry &entry) const
{
    return upper(entry.joined()).contains(m_findText);
}

void TNVXComboBox::AddEntry(const KeyedEntry &entry)
{
    m_full.append(entry);
    if (m_findText.isEmpty() || matchesFind(entry))
        insertVisible(entry);
}

void TNVXComboBox::SetEntries(const KeyedEntries &entries)
{
    Clear();
    for (const KeyedEntry &entry : entries)
        AddEntry(entry);
    RememberItems();
}

void TNVXComboBox::RememberItems() { m_full = Items(); }

void TNVXComboBox::RestoreItems() { setVisibleItems(m_full); }

void TNVXComboBox::Clear()
{
    QComboBox::clear();
    m_full.clear();
    // A find text left from typing would hide every entry of the refill
    // that does not match it, with nothing on the face to say why.
    m_findText.clear();
    m_showFindBox = false;
    update();
}

void TNVXComboBox::DeleteSelected()
{
    const int i = currentIndex();
    if (i < 0)
        return;
    // An entry missing from the full list still leaves the visible list.
    m_full.removeOne(ItemEntry(i));
    removeVisible(i);
}

// The toolkit would select a neighbour of a removed selected entry; the
// selection goes with the entry.
void TNVXComboBox::removeVisible(int index)
{
    const bool wasSelected = index == currentIndex();
    removeItem(index);
    if (wasSelected)
        setCurrentIndex(-1);
}

int TNVXComboBox::RenameKey(const QString &key, const QString &title)
{
    for (KeyedEntry &e : m_full)
        if (e.key == key)
            e.title = title;
    int renamed = 0;
    for (int i = IndexOfKey(key); i >= 0 && i < count(); ++i) {
        if (ItemEntry(i).key == key) {
            setItemText(i, title);
            ++renamed;
        }
    }
    return renamed;
}

int TNVXComboBox::RemoveKey(const QString &key)
{
    m_full.removeIf([&key](const KeyedEntry &e) { return e.key == key; });
    int removed = 0;
    for (int i = IndexOfKey(key); i >= 0; i = IndexOfKey(key)) {
        removeVisible(i);
        ++removed;
    }
    return removed;
}

KeyedEntry TNVXComboBox::SelectedEntry() const { return ItemEntry(currentIndex()); }

QString TNVXComboBox::SelectedText() const { return SelectedEntry().title; }

QString TNVXComboBox::SelectedKey() const { return SelectedEntry().key; }

int TNVXComboBox::IndexOfKey(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (itemData(i, KeyedEntry::KeyRole).toString() == key)
            return i;
    return -1;
}

int TNVXComboBox::SelectKey(const QString &key)
{
    int i = IndexOfKey(key);
    // A filter may hide the entry: show the full list again when it holds the key.
    if (i == -1 && count() < m_full.size() && joinedLines(m_full).contains(key)) {
        RestoreItems();
        i = IndexOfKey(key);
    }
    setCurrentIndex(i);
    return i;
}

void TNVXComboBox::filterVisible()
{
    KeyedEntries kept;
    for (const KeyedEntry &e : Items())
        if (matchesFind(e))
            kept << e;
    setVisibleItems(kept);
}

void TNVXComboBox::requestFindBox()
{
    m_showFindBox = true;
    update();
}

bool TNVXComboBox::handleKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)
        return false;
    if (key == Qt::Key_Escape) {
        m_findText.clear();
        setVisibleItems(m_full);
        setCurrentIndex(-1);
        m_showFindBox = false;
        update();
        return true;
    }
    QString ch;
    if (key == Qt::Key_Backspace) {
        if (m_findText.isEmpty())
            return true;
        m_findText.chop(1);
        setVisibleItems(m_full);
        setCurrentIndex(0);
    } else {
        const QString text = event->text();
        if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        ch = text;
    }
    if (count() > 0) {
        if (!ch.isEmpty())
            m_findText += upper(ch);
        if (!m_findText.isEmpty()) {
            filterVisible(); // narrows the entries already visible
            if (count() > 0)
                setCurrentIndex(0);
            ch.clear();
            requestFindBox();
        }
    }
    if (count() == 0) {
        if (!ch.isEmpty() && alwaysAddToFindText)
            m_findText += upper(ch);
        requestFindBox();
    }
    return true;
}

void TNVXComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event)) {
        m_showFindBox = false;
        QComboBox::keyPressEvent(event);
        return;
    }
    // The list drops down by itself while the user types.
    if (event->key() != Qt::Key_Escape && hasFocus() && isVisible() && !view()->isVisible() && count() > 0)
        showPopup();
}

bool TNVXComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // While the list is open the keys go to it; typing still filters.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key)) {
            if (key->key() == Qt::Key_Escape || count() == 0)
                hidePopup();
            else
                QComboBox::showPopup(); // fits the list to the entries left
            m_showFindBox = !m_findText.isEmpty();
            update();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TNVXComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (!m_showFindBox || m_findText.isEmpty())
        return;
    // The find text over the face, leaving the drop-down button free.
    QPainter p(this);
    const QRect box(QPoint(2, 2), QPoint(width() - height() - 3, height() - 3));
    p.fillRect(box, QColor(255, 255, 0));
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(2, 3), box.bottomRight()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_findText);
}

QString TNVXComboBox::HintText() const
{
    const QString text = SelectedText();
    const bool cutOff = fontMetrics().horizontalAdvance(text) > width() - height();
    // The selectors keep the selected title as their own hint: a cut-off
    // title is then shown once, not twice.
    if (!cutOff || text == userHint)
        return userHint;
    return userHint.isEmpty() ? text : text + QLatin1Char('\n') + userHint;
}

void TNVXComboBox::mouseMoveEvent(QMouseEvent *event)
{
    setToolTip(HintText());
    QComboBox::mouseMoveEvent(event);
}

void TNVXComboBox::focusOutEvent(QFocusEvent *event)
{
    m_showFindBox = false;
    QComboBox::focusOutEvent(event);
}

void TNVXComboBox::mousePressEvent(QMouseEvent *event)
{
    m_showFindBox = false;
    QComboBox::mousePressEvent(event);
}

void TNVXComboBox::showPopup()
{
    if (!m_widened && (fullScreenSelect || doubleWidthSelect)) {
        m_rememberedLeft = x();
        m_rememberedWidth = width();
        const int screenWidth = ScreenRect().width();
        if (fullScreenSelect) {
            resize(screenWidth - 4, height());
            move(x() - mapToGlobal(QPoint(0, 0)).x() + 2, y());
        } else {
            resize(2 * m_rememberedWidth, height());
            const int excess = mapToGlobal(QPoint(0, 0)).x() + width() - screenWidth;
            if (excess > 0)
                move(x() - excess, y());
        }
        m_widened = true;
    }
    QComboBox::showPopup();
}

void TNVXComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (m_widened) {
        resize(m_rememberedWidth, height());
        move(m_rememberedLeft, y());
        m_widened = false;
    }
    m_showFindBox = false;
    update();
}
