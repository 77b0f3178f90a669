#include "editor/SpellingDecoration.h"

#include "editor/RichEdit.h"
#include "lang/SpellingService.h"
#include "lang/SpellingWords.h"
#include "ui/CommandRunner.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int Unchecked = 0;
// The longest a slice of checking keeps the window from its input.
constexpr qint64 SliceMilliseconds = 4;
// A block edited by a keystroke is checked at once unless it is longer.
constexpr int PromptBlockLength = 4000;

// What was found in a block: the round it was checked in and its unknown
// words. Kept in the block's user data, which stays with the view (the
// block's user state would be written into the HTML of every copy).
class BlockMarks : public QTextBlockUserData {
public:
    int generation = Unchecked;
    QList<spelling::WordSpan> words;
};

BlockMarks *marksOf(const QTextBlock &block) { return static_cast<BlockMarks *>(block.userData()); }

int checkedIn(const QTextBlock &block)
{
    const BlockMarks *marks = marksOf(block);
    return marks ? marks->generation : Unchecked;
}

void forget(QTextBlock block)
{
    if (BlockMarks *marks = marksOf(block)) {
        marks->generation = Unchecked;
        marks->words.clear();
    }
}

// The first block at or below the top of the view. Found by the layout's
// own rectangles: right after a long text comes in, the editor's hit test
// answers from a layout still in progress.
QTextBlock firstVisibleBlock(const QTextDocument &document, int top)
{
    const QAbstractTextDocumentLayout *layout = document.documentLayout();
    int low = 0;
    int high = document.blockCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (layout->blockBoundingRect(document.findBlockByNumber(middle)).bottom() < top)
            low = middle + 1;
        else
            high = middle;
    }
    return document.findBlockByNumber(low);
}

} // namespace

SpellingDecoration::SpellingDecoration(RichEdit *editor, SpellingService *service, QObject *parent)
    : QObject(parent), m_editor(editor), m_service(service)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SpellingDecoration::checkVisible);
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    connect(m_editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &SpellingDecoration::scheduleCheck);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &SpellingDecoration::caretMoved);
    connect(m_editor, &RichEdit::documentReplaced, this, &SpellingDecoration::attach);
    connect(m_service, &SpellingService::readyChanged, this, &SpellingDecoration::recheckAll);
    connect(m_service, &SpellingService::wordsChanged, this, &SpellingDecoration::recheckAll);
    connect(m_service, &SpellingService::verdictsArrived, this, &SpellingDecoration::scheduleCheck);
    attach();
    updateActive();
}

void SpellingDecoration::setEnabled(bool enabled)
{
    m_enabled = enabled;
    updateActive();
}

// The editor gives each loaded file a new document.
void SpellingDecoration::attach()
{
    if (m_document)
        disconnect(m_document.data(), nullptr, this, nullptr);
    m_document = m_editor->document();
    m_typingAt = -1;
    connect(m_document.data(), &QTextDocument::contentsChange, this, &SpellingDecoration::contentsChange);
    m_shown.clear();
    m_editor->setWavyUnderlines(QLatin1String(DecorationKind), {});
    recheckAll();
}

bool SpellingDecoration::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange && watched == m_editor)
        updateActive();
    else if (event->type() == QEvent::Resize && watched != m_editor)
        scheduleCheck(); // the viewport: more or other blocks in view
    return QObject::eventFilter(watched, event);
}

void SpellingDecoration::updateActive()
{
    const bool active = m_enabled && !m_editor->isReadOnly();
    if (active == m_active)
        return;
    m_active = active;
    m_typingAt = -1;
    ++m_generation;
    if (m_active) {
        m_service->start();
        scheduleCheck();
    } else {
        m_timer.stop();
        showMarks();
    }
}

// What was checked may read otherwise now (the dictionary came, a word was
// added or ignored): everything is looked at again as it comes into view.
void SpellingDecoration::recheckAll()
{
    ++m_generation;
    scheduleCheck();
}

void SpellingDecoration::scheduleCheck()
{
    if (m_active && !m_timer.isActive())
        m_timer.start();
}

void SpellingDecoration::contentsChange(int from, int removed, int added)
{
    if (!m_active)
        return;
    const QTextCursor caret = m_editor->textCursor();
    const bool typing = removed + added <= 2 && !caret.hasSelection() && caret.position() == from + added;
    m_typingAt = typing ? from + added : -1;

    const QTextBlock last = m_document->findBlock(from + added);
    QList<QTextBlock> changed;
    for (QTextBlock block = m_document->findBlock(from); block.isValid(); block = block.next()) {
        forget(block);
        if (changed.size() < 3)
            changed << block;
        if (block == last)
            break;
    }
    // A keystroke's block at once, so that its marks never stand beside the
    // words they belong to; anything larger when it comes into view.
    if (changed.size() < 3 && m_service->isAvailable()) {
        QStringList missing;
        for (const QTextBlock &block : changed)
            if (block.length() <= PromptBlockLength)
                checkBlock(block, missing);
        m_service->request(missing);
    }
    // The marks are handed over once the layout has taken the change in.
    scheduleCheck();
}

void SpellingDecoration::caretMoved()
{
    if (m_typingAt < 0 || m_editor->textCursor().position() == m_typingAt)
        return;
    const QTextBlock block = m_document->findBlock(m_typingAt);
    m_typingAt = -1;
    if (block.isValid()) {
        forget(block);
        scheduleCheck();
    }
}

QList<QTextBlock> SpellingDecoration::visibleBlocks() const
{
    QList<QTextBlock> blocks;
    const QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    const int top = m_editor->verticalScrollBar()->value();
    const int bottom = top + m_editor->viewport()->height();
    for (QTextBlock block = firstVisibleBlock(*m_document, top); block.isValid(); block = block.next()) {
        // Cells of a table row start again at the row's top.
        if (layout->blockBoundingRect(block).top() > bottom && !QTextCursor(block).currentTable())
            break;
        blocks << block;
    }
    return blocks;
}

void SpellingDecoration::checkVisible()
{
    if (!m_active || !m_service->isAvailable()) {
        showMarks();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QStringList missing;
    for (const QTextBlock &block : visibleBlocks()) {
        if (checkedIn(block) == m_generation)
            continue;
        checkBlock(block, missing);
        if (clock.elapsed() >= SliceMilliseconds) {
            m_timer.start();
            break;
        }
    }
    m_service->request(missing);
    showMarks();
}

bool SpellingDecoration::checkBlock(QTextBlock block, QStringList &missing)
{
    const QString text = block.text();
    const int typingAt = m_typingAt >= block.position() && m_typingAt < block.position() + block.length()
                             ? m_typingAt - block.position()
                             : -1;
    QList<spelling::WordSpan> unknown;
    bool complete = true;
    for (const spelling::WordSpan &span : spelling::WordsToCheck(text)) {
        if (typingAt >= span.start && typingAt <= span.start + span.length)
            continue;
        const QString word = text.mid(span.start, span.length);
        const std::optional<bool> known = m_service->verdict(word);
        if (!known) {
            missing << word;
            complete = false;
        } else if (!*known) {
            unknown << span;
        }
    }
    BlockMarks *marks = marksOf(block);
    if (!marks) {
        marks = new BlockMarks;
        block.setUserData(marks);
    }
    marks->words = unknown;
    marks->generation = complete ? m_generation : Unchecked;
    return complete;
}

// Only when they differ in their blocks: the lines given before follow
// the text as it is edited.
void SpellingDecoration::showMarks()
{
    QList<Shown> shown;
    QList<QTextBlock> blocks;
    if (m_active) {
        for (const QTextBlock &block : visibleBlocks())
            if (const BlockMarks *marks = marksOf(block); marks && !marks->words.isEmpty()) {
                shown.append({block.blockNumber(), marks->words});
                blocks << block;
            }
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    QList<RichEdit::WavyUnderline> lines;
    for (const QTextBlock &block : std::as_const(blocks)) {
        for (const spelling::WordSpan &w : marksOf(block)->words) {
            QTextCursor range(block);
            range.setPosition(block.position() + w.start);
            range.setPosition(block.position() + w.start + w.length, QTextCursor::KeepAnchor);
            lines.append({range, markColor()});
        }
    }
    m_editor->setWavyUnderlines(QLatin1String(DecorationKind), lines);
}

bool SpellingDecoration::isSettled() const
{
    if (!m_active)
        return true;
    if (m_timer.isActive() || !m_service->isReady() || !m_service->isIdle())
        return false;
    if (!m_service->isAvailable())
        return true;
    for (const QTextBlock &block : visibleBlocks())
        if (checkedIn(block) != m_generation)
            return false;
    return true;
}

int SpellingDecoration::checkedBlockCount() const
{
    int count = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        count += checkedIn(block) == m_generation ? 1 : 0;
    return count;
}

SpellingDecoration::Word SpellingDecoration::markedWordAt(const QPoint &viewportPos) const
{
    if (!m_active)
        return {};
    const QPoint inDocument = viewportPos + QPoint(m_editor->horizontalScrollBar()->value(),
                                                   m_editor->verticalScrollBar()->value());
    const int position = m_document->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    if (position < 0)
        return {};
    const QTextBlock block = m_document->findBlock(position);
    const BlockMarks *marks = marksOf(block);
    if (!marks)
        return {};
    const int inBlock = position - block.position();
    for (const spelling::WordSpan &w : marks->words) {
        if (inBlock >= w.start && inBlock <= w.start + w.length)
            return {block.position() + w.start, w.length, block.text().mid(w.start, w.length)};
    }
    return {};
}

QList<SpellingDecoration::Word> SpellingDecoration::markedWords() const
{
    QList<Word> words;
    if (!m_active)
        return words;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const BlockMarks *marks = marksOf(block);
        if (!marks || marks->generation != m_generation)
            continue;
        for (const spelling::WordSpan &w : marks->words)
            words.append({block.position() + w.start, w.length, block.text().mid(w.start, w.length)});
    }
    return words;
}

void SpellingDecoration::addMenuItems(QMenu *menu, QAction *before, const Word &word, QObject *owner)
{
    auto *placeholder = new QAction(QString::fromUtf8(SearchingText), owner);
    placeholder->setEnabled(false);
    menu->insertAction(before, placeholder);
    fillSuggestions(menu, placeholder, word);

    auto *add = new QAction(QString::fromUtf8(AddText), owner);
    menu->insertAction(before, add);
    ConnectCommand(add, &QAction::triggered, this, [this, text = word.text] { addToDictionary(text); });
    auto *skip = new QAction(QString::fromUtf8(IgnoreText), owner);
    menu->insertAction(before, skip);
    ConnectCommand(skip, &QAction::triggered, this, [this, text = word.text] { ignoreWord(text); });
    auto *separator = new QAction(owner);
    separator->setSeparator(true);
    menu->insertAction(before, separator);
}

// The suggestions take the placeholder's place once known; a menu still
// open then shows them.
void SpellingDecoration::fillSuggestions(QMenu *menu, QAction *placeholder, const Word &word)
{
    const std::optional<QStringList> found = m_service->suggestions(word.text);
    if (!found) {
        connect(m_service, &SpellingService::suggestionsArrived, placeholder,
                [this, menu, placeholder, word](const QString &arrived) {
                    if (arrived == word.text)
                        fillSuggestions(menu, placeholder, word);
                });
        m_service->requestSuggestions(word.text);
        return;
    }
    if (found->isEmpty()) {
        placeholder->setText(QString::fromUtf8(NoSuggestionsText));
        return;
    }
    for (const QString &suggestion : *found) {
        auto *item = new QAction(suggestion, placeholder->parent());
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        menu->insertAction(placeholder, item);
        ConnectCommand(item, &QAction::triggered, this, [this, word, suggestion] { replaceWord(word, suggestion); });
    }
    // Called from the placeholder's own connection: it goes once that ends.
    placeholder->setVisible(false);
    placeholder->deleteLater();
}

void SpellingDecoration::replaceWord(const Word &word, const QString &replacement)
{
    if (!m_active || !word.isValid() || replacement.isEmpty())
        return;
    QTextCursor cursor(m_document);
    cursor.setPosition(word.start);
    cursor.setPosition(word.start + word.length, QTextCursor::KeepAnchor);
    if (cursor.selectedText() != word.text)
        return;
    // The format of the word's first letter, not of the text before it.
    QTextCursor first(m_document);
    first.setPosition(word.start + 1);
    cursor.beginEditBlock();
    cursor.insertText(replacement, first.charFormat());
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
}

// A list that cannot be written is told in the status bar by the service:
// the word is known for this run all the same, and a box would stop the
// typing for what is no error of the document's.
void SpellingDecoration::addToDictionary(const QString &word) { m_service->addWord(word); }

void SpellingDecoration::ignoreWord(const QString &word) { m_service->ignore(word); }
