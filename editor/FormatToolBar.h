#pragma once
// The formatting toolbar above the document: file, undo and clipboard
// buttons, format copy, the date menu, the font list and size box, character
// style, alignment and bullets. This class builds the controls; the main
// window connects their commands. Everything starts disabled and is switched
// on together with editing.

#include <QToolBar>

class QAction;
class QComboBox;
class QMenu;
class QSpinBox;
class QToolButton;

class FormatToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit FormatToolBar(QWidget *parent = nullptr);

    // The button of that object name ("TBBold", "ToolButton1", ...).
    QAction *button(const QString &objectName) const;
    QComboBox *fontList() const { return m_fontList; }   // CBCzcionki
    QSpinBox *sizeBox() const { return m_sizeBox; }      // SEditFSize
    QMenu *dateMenu() const { return m_dateMenu; }       // PopupMenu1 with Dat1, Dat2

    // Enables or disables the toolbar with every button and separator on it
    // ("Cofnij" then follows the document's undo history, FormatActions).
    void setEditingEnabled(bool enabled);
    bool editingEnabled() const { return m_editing; }

signals:
    // Editing was switched on or off (the commands that work only while
    // the document may be edited follow it).
    void editingEnabledChanged(bool enabled);

private:
    QAction *addButton(const char *name, const char *hint, const char *iconName, bool toggle);
    void addGap(const char *name);
    void addDateButton();
    void addFontControls();

    QComboBox *m_fontList = nullptr;
    QSpinBox *m_sizeBox = nullptr;
    QMenu *m_dateMenu = nullptr;
    bool m_editing = false;
};
