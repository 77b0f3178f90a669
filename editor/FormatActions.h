#pragma once
// The commands of the formatting toolbar over the document editor, and the
// rule that brings the toolbar in line with the text at the caret. Given the
// toolbar's controls and the editor; owns neither. Connect() wires every
// button, the font list and the size box to the command of the same name.

#include "editor/RichTextOps.h"

#include <QObject>

class FormatToolBar;
class QAction;
class QMenu;
class RichEdit;
class Ruler;
class SpellingDecoration;

class FormatActions : public QObject {
    Q_OBJECT
public:
    FormatActions(FormatToolBar *toolBar, RichEdit *editor, QObject *parent = nullptr);

    // Connects the toolbar's controls and the editor's key and mouse events.
    void Connect();
    // The ruler whose markers follow the caret with the toolbar (not owned).
    void setRuler(Ruler *ruler) { m_ruler = ruler; }
    // The spelling check whose suggestions head the editor's menu over a
    // marked word (not owned).
    void setSpelling(SpellingDecoration *spelling) { m_spelling = spelling; }
    // The editor's own menu ("Kopiuj", "Wklej"), as shown at a point of the
    // editor's viewport: over a marked word the spelling items come first.
    QMenu *contextMenuAt(const QPoint &viewportPos);

    // The format "Kopiuj format" fills and "Wklej format" applies. Before the
    // first copy it is the main window's small font: 8 points, 11 pixels.
    richtext::CharAttributes formatHolder() const { return m_holder; }
    static richtext::CharAttributes StartFormat();

public slots:
    void Cofnij1Click();
    void Wytnij1Click();
    void Wklej2Click();
    void CBCzcionkiChange();
    void SEditFSizeChange();
    void TBBoldClick();
    void TBItalicClick();
    void TBUnderlineClick();
    void TBLeftJustifyClick();
    void TBMiddleClick();
    void TBRightJustifyClick();
    void TBOrderClick();
    void Kopiujformat1Click();
    void Wstawformat1Click();
    // Copies the whole document (rich and plain text), leaves the caret at
    // its start and says so.
    void Kopiuj2Click();
    // Makes the document editable and switches the whole toolbar on.
    void Pozwledytowa1Click();

    void SyncFormatControls();

signals:
    // The whole document went to the clipboard.
    void documentCopied();

private:
    QAction *button(const char *name) const;
    // "Cofnij" is enabled while editing is and the document has a step to undo.
    void watchUndo();
    void updateUndo();
    void toggleStyle(const char *buttonName, int flag);
    void pressAlignment(const char *buttonName);

    FormatToolBar *m_toolBar;
    RichEdit *m_editor;
    Ruler *m_ruler = nullptr;
    SpellingDecoration *m_spelling = nullptr;
    QMenu *m_menu = nullptr;
    QObject *m_spellingItems = nullptr; // owns the spelling items of the last menu
    richtext::CharAttributes m_holder = StartFormat();
    QMetaObject::Connection m_undoWatch;
};
