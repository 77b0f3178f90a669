/*
 * Builds the formatting toolbar's controls in a fixed order: buttons, sunken separators, the date
 * menu button, the font list and the size box. Each control gets an object name, which is how
 * button() and the window find it later. Pictures come from ToolBarIcons::icon, which draws the
 * two format brushes itself, otherwise asks the icon theme, and falls back to a framed letter. The
 * constructor ends with editing switched off, so every control starts disabled until
 * setEditingEnabled(true).
 */
#include "editor/FormatToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QToolButton>

namespace {
constexpr int BarHeight = 25;
constexpr int GapWidth = 8;
constexpr int FontListWidth = 93;
constexpr int SizeBoxWidth = 40;

// Pictures come from the desktop's icon theme (Adwaita when the desktop names
// none); the two format buttons have no theme picture and are drawn here, as
// is any picture the theme lacks.
namespace ToolBarIcons {

// icon() checks for these two names before anything else, so they never reach the theme lookup.
constexpr char CopyFormat[] = ":copy-format";
constexpr char PasteFormat[] = ":paste-format";

// A 16 by 16 transparent pixmap, matching the icon size the constructor sets.
QPixmap canvas()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A paint brush; with a letter beside it for pasting a format.
QIcon drawBrush(bool withLetter)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2e, 0x34, 0x36), 1));
    p.setBrush(QColor(0xf5, 0xc2, 0x11));
    // Coordinates ending in .5 put the one-pixel outline on pixel centres, so antialiasing keeps
    // it sharp.
    p.drawRoundedRect(QRectF(1.5, 1.5, 9, 5), 1, 1);
    p.setBrush(QColor(0x2e, 0x34, 0x36));
    p.drawRect(QRectF(5.5, 6.5, 1, 3));
    p.drawRoundedRect(QRectF(4.5, 9.5, 3, 6), 1, 1);
    if (withLetter) {
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x1c, 0x71, 0xd8));
        // The letter fills the 7 by 9 area at the lower right, beside the brush's handle.
        p.drawText(QRectF(9, 7, 7, 9), Qt::AlignCenter, QStringLiteral("A"));
    }
    return QIcon(pixmap);
}

// A plain picture for a button whose theme picture is missing: its first
// letter in a frame, so the button is still recognisable.
QIcon drawLetter(const QString &name)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setPen(QColor(0x2e, 0x34, 0x36));
    p.drawRect(0, 0, 15, 15);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // Only the part after the last hyphen gives the letter, so "format-text-bold" shows "B" and
    // "edit-undo" shows "U".
    const QString part = name.section(QLatin1Char('-'), -1);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, part.left(1).toUpper());
    return QIcon(pixmap);
}

QIcon themed(const QString &name)
{
    // This changes the theme for every QIcon lookup in the application, but only when no theme is
    // set or the theme is the bare "hicolor" one. The fallback theme is likewise set only when it
    // is empty.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    QIcon icon = QIcon::fromTheme(name);
    // The symbolic variant is tried second, so "view-list-bullet" is followed by
    // "view-list-bullet-symbolic".
    if (icon.isNull())
        icon = QIcon::fromTheme(name + QLatin1String("-symbolic"));
    return icon;
}

QIcon icon(const QString &name)
{
    if (name == QLatin1String(CopyFormat))
        return drawBrush(false);
    if (name == QLatin1String(PasteFormat))
        return drawBrush(true);
    const QIcon fromTheme = themed(name);
    return fromTheme.isNull() ? drawLetter(name) : fromTheme;
}

} // namespace ToolBarIcons
} // namespace

FormatToolBar::FormatToolBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("TBREdit"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFixedHeight(BarHeight);
    setContentsMargins(0, 0, 0, 0);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);

    addButton("ToolButton1", "Otwórz ...", "document-open", false);
    addButton("TBCofnij", "Cofnij", "edit-undo", false);
    addGap("ToolButton4");
    addButton("TBWytnij", "Wytnij", "edit-cut", false);
    addButton("TBKopiuj", "Kopiuj", "edit-copy", false);
    addButton("TBWklej", "Wklej", "edit-paste", false);
    addGap("ToolButton8");
    addButton("TBKopFor", "Kopiuj format", ToolBarIcons::CopyFormat, false);
    addButton("TBWklFor", "Wklej format", ToolBarIcons::PasteFormat, false);
    addGap("ToolButton16");
    addDateButton();
    addGap("ToolButton24");
    addFontControls();
    addButton("TBBold", "Pogrubienie", "format-text-bold", true);
    addButton("TBItalic", "Kursywa", "format-text-italic", true);
    addButton("TBUnderline", "Podkreślenie", "format-text-underline", true);
    addGap("ToolButton9");
    // The three alignment buttons are a group in which all may be up: the
    // handlers release the others, a plain exclusive group could not.
    addButton("TBLeftJustify", "Do lewej", "format-justify-left", true);
    addButton("TBMiddle", "Wyśrodkuj", "format-justify-center", true);
    addButton("TBRightJustify", "Do prawej", "format-justify-right", true);
    addGap("ToolButton5");
    addButton("TBOrder", "Zamień na...", "view-list-bullet", true);

    // No one is connected yet, so the signal this emits reaches nobody; the call only leaves every
    // action and the bar disabled.
    setEditingEnabled(false);
}

QAction *FormatToolBar::addButton(const char *name, const char *hint, const char *iconName,
                                  bool toggle)
{
    // The hint is the button's name for screen readers as well.
    const QString label = QString::fromUtf8(hint);
    QAction *action = addAction(ToolBarIcons::icon(QLatin1String(iconName)), label);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(toggle);
    action->setToolTip(label);
    // This is the tool button the toolbar made for the action. It can be null, and then only the
    // action carries the label.
    if (QWidget *widget = widgetForAction(action)) {
        widget->setObjectName(QLatin1String(name));
        widget->setToolTip(label);
        widget->setAccessibleName(label);
    }
    return action;
}

void FormatToolBar::addGap(const char *name)
{
    auto *gap = new QFrame(this);
    gap->setObjectName(QLatin1String(name));
    gap->setFrameShape(QFrame::VLine);
    gap->setFrameShadow(QFrame::Sunken);
    gap->setFixedWidth(GapWidth);
    // addWidget returns the widget's own action. Naming that action too lets button(), which
    // searches actions only, find the separator.
    addWidget(gap)->setObjectName(QLatin1String(name));
}

void FormatToolBar::addDateButton()
{
    QAction *action = addButton("TBWstawDate", "Wstaw datę...", "x-office-calendar", false);
    m_dateMenu = new QMenu(this);
    m_dateMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The two captions carry today's date; they are set when the window starts.
    for (const char *name : {"Dat1", "Dat2"})
        m_dateMenu->addAction(QString())->setObjectName(QLatin1String(name));
    action->setMenu(m_dateMenu);
    // With an instant popup, a click anywhere on the button opens the date menu, so the action has
    // no command of its own.
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(action)))
        button->setPopupMode(QToolButton::InstantPopup);
}

void FormatToolBar::addFontControls()
{
    m_fontList = new QComboBox(this);
    m_fontList->setObjectName(QStringLiteral("CBCzcionki"));
    m_fontList->setEditable(false);
    m_fontList->setFixedWidth(FontListWidth);
    m_fontList->setMaxVisibleItems(20);
    m_fontList->setToolTip(QStringLiteral("Wybierz czcionkę"));
    m_fontList->setAccessibleName(m_fontList->toolTip());
    addWidget(m_fontList)->setObjectName(QStringLiteral("CBCzcionki"));

    m_sizeBox = new QSpinBox(this);
    m_sizeBox->setObjectName(QStringLiteral("SEditFSize"));
    // The value stays 0 until SyncFormatControls shows the size at the caret.
    m_sizeBox->setRange(0, 100);
    m_sizeBox->setValue(0);
    m_sizeBox->setFixedWidth(SizeBoxWidth);
    m_sizeBox->setToolTip(QStringLiteral("Rozmiar czcionki"));
    m_sizeBox->setAccessibleName(m_sizeBox->toolTip());
    // Arrows only: the number cannot be typed.
    if (auto *edit = m_sizeBox->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    addWidget(m_sizeBox)->setObjectName(QStringLiteral("SEditFSize"));
}

QAction *FormatToolBar::button(const QString &objectName) const
{
    // The first action with that name wins, widget actions included; the result is nullptr when no
    // action has the name.
    for (QAction *action : actions())
        if (action->objectName() == objectName)
            return action;
    return nullptr;
}

void FormatToolBar::setEditingEnabled(bool enabled)
{
    // The flag is stored before the signal, because FormatActions::updateUndo reads
    // editingEnabled() while handling it.
    m_editing = enabled;
    setEnabled(enabled);
    // Disabling the bar alone would leave the actions' own enabled state untouched, so each action
    // is set as well. Enabling also turns on "Cofnij"; the signal that follows lets updateUndo
    // switch it off again when there is nothing to undo.
    for (QAction *action : actions())
        action->setEnabled(enabled);
    emit editingEnabledChanged(enabled);
}
