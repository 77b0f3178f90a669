/*
 * Builds the schema-group chooser: a sorted drop-down list above the "OK" and "Anuluj" buttons, in
 * a fixed-size dialog whose tab order runs from the list to OK to Anuluj. ShowModal centres the
 * dialog on ScreenRect, puts the focus in the list and maps the dialog's result to MrOk or
 * MrCancel. An event filter on the list turns Esc, pressed while the list's popup is closed, into
 * a queued reject, so the list handles the key before the dialog closes.
 */
#include "schemas/UnitGrupySchem.h"

#include "ui/TNVXComboBox.h"
#include "ui/WindowFont.h"
#include "ui/mojeDialog.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPushButton>

TFormGrupySchem::TFormGrupySchem(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormGrupySchem"));
    setWindowTitle(QStringLiteral("Grupy schematów"));
    setFont(WindowFont());
    // The children fit this 336 by 65 client area with a 5-pixel margin: the list spans 5 to 331,
    // and the buttons end at 35 + 25 = 60.
    setFixedSize(ClientWidth, ClientHeight);

    CBGrupySchem = new TNVXComboBox(this);
    CBGrupySchem->setObjectName(QStringLiteral("CBGrupySchem"));
    CBGrupySchem->setAccessibleName(windowTitle());
    CBGrupySchem->setGeometry(5, 5, 326, 22);
    CBGrupySchem->setMaxVisibleItems(20);
    // Groups read in alphabetical order, as the other selectors do, not in
    // the order the database returns them.
    CBGrupySchem->setSorted(true);
    // Lets eventFilter see the list's key presses before the list does.
    CBGrupySchem->installEventFilter(this);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OK"));
    OKButton->setGeometry(85, 35, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    AnulujButton = new QPushButton(QStringLiteral("Anuluj"), this);
    AnulujButton->setObjectName(QStringLiteral("Anuluj"));
    AnulujButton->setGeometry(175, 35, 75, 25);
    connect(AnulujButton, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(CBGrupySchem, OKButton);
    setTabOrder(OKButton, AnulujButton);
}

int TFormGrupySchem::ShowModal()
{
    const QRect screen = ScreenRect();
    // frameGeometry counts the title bar and borders. For example, a screen at x 0 that is 1920
    // wide and a frame 350 wide give x = (1920 - 350) / 2 = 785.
    move(screen.x() + (screen.width() - frameGeometry().width()) / 2,
         screen.y() + (screen.height() - frameGeometry().height()) / 2);
    CBGrupySchem->setFocus();
    // Only OK accepts; Anuluj, Esc and the close button all give MrCancel.
    return exec() == QDialog::Accepted ? MrOk : MrCancel;
}

bool TFormGrupySchem::eventFilter(QObject *watched, QEvent *event)
{
    // While the popup is open, Esc only closes the popup and the dialog stays.
    if (watched == CBGrupySchem && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !CBGrupySchem->view()->isVisible()) {
        // The list takes the key first (it forgets the typed text), then the
        // dialog closes as "Anuluj" would close it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    // The event is never consumed here, so the list still gets the Esc.
    return QDialog::eventFilter(watched, event);
}
