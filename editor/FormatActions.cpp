#include "editor/FormatActions.h"

#include "editor/FontList.h"
#include "editor/FormatToolBar.h"
#include "editor/RichEdit.h"
#include "editor/Ruler.h"
#include "editor/SpellingDecoration.h"
#include "ui/CommandRunner.h"
#include "ui/mojeDialog.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>

namespace {
constexpr const char *AlignmentButtons[] = {"TBLeftJustify", "TBMiddle", "TBRightJustify"};
} // namespace

FormatActions::FormatActions(FormatToolBar *toolBar, RichEdit *editor, QObject *parent)
    : QObject(parent), m_toolBar(toolBar), m_editor(editor)
{
}

richtext::CharAttributes FormatActions::StartFormat()
{
    richtext::CharAttributes start;
    start.name = QStringLiteral("MS Sans Serif");
    start.charset = richtext::DefaultCharset;
    start.color = QPalette().color(QPalette::WindowText);
    start.size = 8;
    start.height = -11; // a character height; the editor takes its magnitude
    start.style = 0;
    return start;
}

QAction *FormatActions::button(const char *name) const
{
    return m_toolBar->button(QLatin1String(name));
}

void FormatActions::Connect()
{
    const struct {
        const char *name;
        void (FormatActions::*slot)();
    } buttons[] = {
        {"TBCofnij", &FormatActions::Cofnij1Click},
        {"TBWytnij", &FormatActions::Wytnij1Click},
        {"TBKopiuj", &FormatActions::Kopiuj2Click},
        {"TBWklej", &FormatActions::Wklej2Click},
        {"TBKopFor", &FormatActions::Kopiujformat1Click},
        {"TBWklFor", &FormatActions::Wstawformat1Click},
        {"TBBold", &FormatActions::TBBoldClick},
        {"TBItalic", &FormatActions::TBItalicClick},
        {"TBUnderline", &FormatActions::TBUnderlineClick},
        {"TBLeftJustify", &FormatActions::TBLeftJustifyClick},
        {"TBMiddle", &FormatActions::TBMiddleClick},
        {"TBRightJustify", &FormatActions::TBRightJustifyClick},
        {"TBOrder", &FormatActions::TBOrderClick},
    };
    for (const auto &b : buttons)
        if (QAction *action = button(b.name))
            ConnectCommand(action, &QAction::triggered, this, b.slot);
    // activated: the user's choice only, never a selection made by the sync.
    ConnectCommand(m_toolBar->fontList(), &QComboBox::activated, this, &FormatActions::CBCzcionkiChange);
    ConnectCommand(m_toolBar->sizeBox(), &QSpinBox::valueChanged, this, &FormatActions::SEditFSizeChange);
    connect(m_editor, &RichEdit::keyReleased, this, &FormatActions::SyncFormatControls);
    connect(m_editor, &RichEdit::mousePressed, this, &FormatActions::SyncFormatControls);
    // Each document (a composition, a file) has a history of its own.
    connect(m_editor, &RichEdit::documentReplaced, this, &FormatActions::watchUndo);
    connect(m_toolBar, &FormatToolBar::editingEnabledChanged, this, &FormatActions::updateUndo);
    watchUndo();

    // The editor's own menu: the whole document out, the clipboard in.
    m_menu = new QMenu(m_editor);
    m_menu->setObjectName(QStringLiteral("PopupMenuREdit"));
    ConnectCommand(m_menu->addAction(QStringLiteral("Kopiuj")), &QAction::triggered, this, &FormatActions::Kopiuj2Click);
    ConnectCommand(m_menu->addAction(QStringLiteral("Wklej")), &QAction::triggered, this, &FormatActions::Wklej2Click);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in its viewport's coordinates.
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        contextMenuAt(pos)->popup(m_editor->viewport()->mapToGlobal(pos));
    });
}

QMenu *FormatActions::contextMenuAt(const QPoint &viewportPos)
{
    delete m_spellingItems;
    m_spellingItems = nullptr;
    if (!m_spelling)
        return m_menu;
    const SpellingDecoration::Word word = m_spelling->markedWordAt(viewportPos);
    if (word.isValid()) {
        m_spellingItems = new QObject(m_menu);
        m_spelling->addMenuItems(m_menu, m_menu->actions().value(0), word, m_spellingItems);
    }
    return m_menu;
}

// Undoes whenever there is a step to undo: a filled field is one, though it
// leaves the document unmodified.
void FormatActions::Cofnij1Click()
{
    if (m_editor->document()->isUndoAvailable())
        m_editor->undo();
}

// From the document itself: the editor passes its signal on only while its
// own signals are not held, which they are while a field is filled.
void FormatActions::watchUndo()
{
    disconnect(m_undoWatch);
    m_undoWatch = connect(m_editor->document(), &QTextDocument::undoAvailable, this, &FormatActions::updateUndo);
    updateUndo();
}

void FormatActions::updateUndo()
{
    if (QAction *undo = button("TBCofnij"))
        undo->setEnabled(m_toolBar->editingEnabled() && m_editor->document()->isUndoAvailable());
}

void FormatActions::Wytnij1Click() { m_editor->cut(); }

void FormatActions::Wklej2Click() { m_editor->paste(); }

void FormatActions::CBCzcionkiChange()
{
    const QString name = m_toolBar->fontList()->currentText();
    if (!name.isEmpty())
        m_editor->setFontName(name);
    m_editor->setFocus();
}

void FormatActions::SEditFSizeChange()
{
    m_editor->setSize(m_toolBar->sizeBox()->value());
}

void FormatActions::toggleStyle(const char *buttonName, int flag)
{
    int style = m_editor->style();
    if (button(buttonName)->isChecked())
        style |= flag;
    else
        style &= ~flag;
    m_editor->setStyle(style);
}

void FormatActions::TBBoldClick() { toggleStyle("TBBold", richtext::StyleBold); }
void FormatActions::TBItalicClick() { toggleStyle("TBItalic", richtext::StyleItalic); }
void FormatActions::TBUnderlineClick() { toggleStyle("TBUnderline", richtext::StyleUnderline); }

// The three buttons act as a group in which all may be up: a button pressed
// down releases the other two; one clicked up stays up.
void FormatActions::pressAlignment(const char *buttonName)
{
    QAction *pressed = button(buttonName);
    if (!pressed->isChecked())
        return;
    for (const char *name : AlignmentButtons)
        if (QAction *other = button(name); other != pressed)
            other->setChecked(false);
}

void FormatActions::TBLeftJustifyClick()
{
    pressAlignment("TBLeftJustify");
    m_editor->setParaAlignment(richtext::AlignLeft);
}

void FormatActions::TBMiddleClick()
{
    pressAlignment("TBMiddle");
    m_editor->setParaAlignment(richtext::AlignCentre);
}

void FormatActions::TBRightJustifyClick()
{
    pressAlignment("TBRightJustify");
    m_editor->setParaAlignment(richtext::AlignRight);
}

void FormatActions::TBOrderClick()
{
    m_editor->setNumbering(m_editor->numbering() == richtext::NumberingBullet ? richtext::NumberingNone
                                                                             : richtext::NumberingBullet);
}

void FormatActions::Kopiujformat1Click() { m_holder = m_editor->charAttributes(); }

void FormatActions::Wstawformat1Click() { m_editor->setCharAttributes(m_holder); }

void FormatActions::Kopiuj2Click()
{
    m_editor->selectAll();
    m_editor->copy();
    m_editor->setSelection(0, 0);
    emit documentCopied();
    ShowNotice(QStringLiteral("Dokument skopiowano"), 0.5);
}

void FormatActions::Pozwledytowa1Click()
{
    m_editor->setReadOnly(false);
    m_toolBar->setEditingEnabled(true);
}

void FormatActions::SyncFormatControls()
{
    const int style = m_editor->style();
    button("TBBold")->setChecked(style & richtext::StyleBold);
    button("TBItalic")->setChecked(style & richtext::StyleItalic);
    button("TBUnderline")->setChecked(style & richtext::StyleUnderline);

    FontList::Show(m_toolBar->fontList(), m_editor->fontName());

    const int alignment = m_editor->paraAlignment();
    const char *down = alignment == richtext::AlignLeft     ? AlignmentButtons[0]
                       : alignment == richtext::AlignCentre ? AlignmentButtons[1]
                       : alignment == richtext::AlignRight  ? AlignmentButtons[2]
                                                            : nullptr;
    if (down) {
        for (const char *name : AlignmentButtons)
            button(name)->setChecked(qstrcmp(name, down) == 0);
    }

    button("TBOrder")->setChecked(m_editor->numbering() == richtext::NumberingBullet);

    if (m_ruler)
        m_ruler->PlaceMarkers();

    // Showing the size must not apply it: the selection may hold several
    // sizes (or one above the box's range) that a mere caret move would
    // otherwise flatten into the first character's.
    QSpinBox *sizeBox = m_toolBar->sizeBox();
    const QSignalBlocker quiet(sizeBox);
    sizeBox->setValue(m_editor->size());
}
