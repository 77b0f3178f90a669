#include "ui/TNVXComboBox.h"

#include "store/TextUtils.h"
#include "ui/mojeDialog.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>

#include <algorithm>

namespace {

constexpr int kItemHeight = 16;
constexpr int kVisibleRows = 20;

QString upper(const QString &text) { return QLocale().toUpper(text); }

// Sorted lists compare whole entries, case-insensitively, in the user's language.
int compareEntries(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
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
    setItemDelegate(new EntryDelegate(this));
    setMouseTracking(true);
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &TNVXComboBox::selected);
}

QString TNVXComboBox::EntryText(const QString &entry)
{
    return entry.contains(KeySeparator) ? GetToken(1, entry, KeySeparator) : entry;
}

QString TNVXComboBox::EntryKey(const QString &entry) { return GetToken(2, entry, KeySeparator); }

QString TNVXComboBox::ItemEntry(int index) const { return itemData(index, EntryRole).toString(); }

QStringList TNVXComboBox::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << ItemEntry(i);
    return out;
}

void TNVXComboBox::insertVisible(const QString &entry)
{
    int at = count();
    if (m_sorted) {
        // After the last entry that sorts before or with it; a binary search,
        // since filtering refills the whole list at every key typed.
        int low = 0;
        while (low < at) {
            const int mid = low + (at - low) / 2;
            if (compareEntries(ItemEntry(mid), entry) <= 0)
                low = mid + 1;
            else
                at = mid;
        }
    }
    // The toolkit selects the first entry put into an empty list; this list
    // keeps "nothing selected" until someone selects.
    const bool noneSelected = currentIndex() < 0;
    insertItem(at, EntryText(entry), entry);
    if (noneSelected)
        setCurrentIndex(-1);
}

void TNVXComboBox::setVisibleItems(const QStringList &entries)
{
    QComboBox::clear();
    for (const QString &e : entries)
        insertVisible(e);
}

void TNVXComboBox::AddEntry(const QString &entry)
{
    m_full.append(entry);
    if (m_findText.isEmpty() || upper(entry).contains(m_findText))
        insertVisible(entry);
}

void TNVXComboBox::RememberItems() { m_full = Items(); }

void TNVXComboBox::RestoreItems() { setVisibleItems(m_full); }

void TNVXComboBox::Clear()
{
    QComboBox::clear();
    m_full.clear();
}

void TNVXComboBox::DeleteSelected()
{
    const int i = currentIndex();
    if (i < 0)
        return;
    // An entry missing from the full list still leaves the visible list.
    m_full.removeOne(ItemEntry(i));
    removeItem(i);
}

QString TNVXComboBox::SelectedText() const
{
    return currentIndex() < 0 ? QString() : EntryText(ItemEntry(currentIndex()));
}

QString TNVXComboBox::SelectedKey() const
{
    return currentIndex() < 0 ? QString() : EntryKey(ItemEntry(currentIndex()));
}

int TNVXComboBox::IndexOfKey(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (EntryKey(ItemEntry(i)) == key)
            return i;
    return -1;
}

int TNVXComboBox::SelectKey(const QString &key)
{
    int i = IndexOfKey(key);
    // A filter may hide the entry: show the full list again when it holds the key.
    if (i == -1 && count() < m_full.size() && m_full.join(QLatin1Char('\n')).contains(key)) {
        RestoreItems();
        i = IndexOfKey(key);
    }
    setCurrentIndex(i);
    return i;
}

void TNVXComboBox::filterVisible()
{
    QStringList kept;
    for (const QString &e : Items())
        if (upper(e).contains(m_findText))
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

void TNVXComboBox::mouseMoveEvent(QMouseEvent *event)
{
    const QString text = SelectedText();
    if (fontMetrics().horizontalAdvance(text) > width() - height())
        setToolTip(userHint.isEmpty() ? text : text + QLatin1Char('\n') + userHint);
    else
        setToolTip(userHint);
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

QString EntryDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    return QStyledItemDelegate::displayText(TNVXComboBox::EntryText(value.toString()), locale);
}

QSize EntryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
}
