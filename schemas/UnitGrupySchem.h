#pragma once
// The schema-group chooser: a small modal dialog with one drop-down list of
// schema groups (CBGrupySchem) and the buttons "OK" and "Anuluj". Created
// once at start and reused; the schema-group commands fill it, preselect an
// entry, show it and read the chosen entry.

#include <QDialog>

class QPushButton;
class TNVXComboBox;

class TFormGrupySchem : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 336;
    static constexpr int ClientHeight = 65;

    explicit TFormGrupySchem(QWidget *parent = nullptr);

    TNVXComboBox *CBGrupySchem = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *AnulujButton = nullptr;

    // Shows the dialog modally, centred on the screen; MrOk or MrCancel.
    virtual int ShowModal();

protected:
    // Esc in the list (closed) clears what was typed into it and then goes
    // on to "Anuluj", as in any dialog.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
