#pragma once
// The spelling check as the editor shows it: words the dictionary does not
// know get a red wavy underline while the document may be edited.
//
// The underline belongs to this view only: the editor draws it over the
// text (RichEdit::setWavyUnderlines), and the document, its RTF, the
// clipboard's copy and the printed or exported copy never see it. It is no
// format of the layouts either (as a syntax highlighter's would be): in Qt
// 6.4 a change to a layout's formats while a long document is still being
// laid out in steps stops that layout for good, and each mark would have its
// paragraph laid out again.
// What was found in a block is kept in the block's user data, which no copy
// of the document takes along; only the marks of the blocks on screen are
// handed to the editor.
//
// Checking goes block by block, and only for the blocks on screen: after an
// edit, a scroll or a resize the blocks in view that have not been checked
// in their present state are looked at, a few milliseconds at a time. The
// words' verdicts come from the spelling service (lang/SpellingService.h),
// which asks the dictionary on a thread of its own; a block whose words are
// not all known yet is looked at again when the answers come. So a key
// never waits for the dictionary, however long the document.
//
// The word being typed is not marked until the caret leaves it.

#include "lang/SpellingWords.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAction;
class QMenu;
class QTextBlock;
class QTextDocument;
class RichEdit;
class SpellingService;

class SpellingDecoration : public QObject {
    Q_OBJECT
public:
    // Neither is owned; the service must outlive the decoration.
    SpellingDecoration(RichEdit *editor, SpellingService *service, QObject *parent = nullptr);

    // On ("Sprawdzaj pisownię") or off; on at first.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Checking runs: it is on and the document may be edited.
    bool isActive() const { return m_active; }

    // A marked word: its place in the document and its text.
    struct Word {
        int start = -1;
        int length = 0;
        QString text;
        bool isValid() const { return start >= 0; }
        bool operator==(const Word &) const = default;
    };
    // The marked word under a point of the editor's viewport; none elsewhere
    // and while checking does not run.
    Word markedWordAt(const QPoint &viewportPos) const;
    // Every marked word of the document, in order.
    QList<Word> markedWords() const;
    // Nothing on screen is left to check and no answer is awaited.
    bool isSettled() const;
    // How many blocks are marked as they stand now (the rest wait until they
    // come into view).
    int checkedBlockCount() const;

    // Puts the word's suggestions (up to six; they are looked up on demand
    // and fill in when found), "Dodaj do słownika" and "Pomiń" and a
    // separator into the menu before `before`. The new actions are children
    // of owner: deleting it takes them out of the menu.
    void addMenuItems(QMenu *menu, QAction *before, const Word &word, QObject *owner);

    // The commands behind the menu items.
    // Puts the replacement in the word's place as one undo step, in the
    // word's own format; nothing when the text there is no longer the word.
    void replaceWord(const Word &word, const QString &replacement);
    void addToDictionary(const QString &word);
    void ignoreWord(const QString &word);

    static QColor markColor() { return QColor(Qt::red); }
    // The editor's underlines that are this check's.
    static constexpr const char *DecorationKind = "spelling";
    static constexpr const char *SearchingText = "Szukam podpowiedzi…";
    static constexpr const char *NoSuggestionsText = "Brak podpowiedzi";
    static constexpr const char *AddText = "Dodaj do słownika";
    static constexpr const char *IgnoreText = "Pomiń";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void updateActive();
    void recheckAll();
    void contentsChange(int from, int removed, int added);
    void caretMoved();
    void scheduleCheck();
    void checkVisible();
    // Finds the block's unknown words from the verdicts known now; the words
    // without one are added to missing. True when every word had a verdict.
    bool checkBlock(QTextBlock block, QStringList &missing);
    // Hands the marks of the blocks on screen to the editor.
    void showMarks();
    QList<QTextBlock> visibleBlocks() const;
    void fillSuggestions(QMenu *menu, QAction *placeholder, const Word &word);

    RichEdit *m_editor;
    SpellingService *m_service;
    QPointer<QTextDocument> m_document; // the editor's; a replaced one is gone
    QTimer m_timer;
    bool m_enabled = true;
    bool m_active = false;
    // The round of checking: a block that was checked in this round is
    // marked as it stands now; a new round (the dictionary came, a word was
    // added) looks at every block again.
    int m_generation = 1;
    // The caret's place after the last keystroke; the word there is not
    // marked until the caret leaves it. -1 when not typing.
    int m_typingAt = -1;
    // The marks the editor draws now, block by block.
    struct Shown {
        int block;
        QList<spelling::WordSpan> words;
        bool operator==(const Shown &) const = default;
    };
    QList<Shown> m_shown;
};
