#include "editor/RichEdit.h"

#include "editor/rtf/HtmlExport.h"
#include "editor/rtf/RtfReader.h"
#include "core/Units.h"
#include "editor/rtf/RtfWriter.h"
#include "editor/rtf/TabLeaderPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <memory>
#include <optional>

using namespace richtext;

RichEdit::RichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    QFont font(QString::fromLatin1(DefaultFontName));
    font.setPointSize(DefaultFontSize);
    document()->setDefaultFont(font);
    setFont(font);
    setTabChangesFocus(false);
    // Tabs past the paragraph's own stops go to the next half inch, as in
    // the rich-edit control and word processors.
    setTabStopDistance(toPixels(units::Twips(720)).value()); // every half inch
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The selection stays visible when the focus goes elsewhere: composition
    // highlights a snippet's text while the user works in the lists.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

// ---- text and lines ----

QString RichEdit::plainText() const { return richtext::plainText(*document()); }
int RichEdit::textLength() const { return richtext::textLength(*document()); }
int RichEdit::lineCount() const { return richtext::lineCount(*document()); }
QString RichEdit::lineText(int line) const { return richtext::lineText(*document(), line); }
int RichEdit::lineFromChar(int pos) const { return richtext::lineFromChar(*document(), pos); }
int RichEdit::lineIndex(int line) const { return richtext::lineIndex(*document(), line); }

// ---- selection ----

int RichEdit::selStart() const { return richtext::selStart(textCursor()); }
int RichEdit::selLength() const { return richtext::selLength(textCursor()); }

void RichEdit::setSelStart(int start)
{
    setSelection(start, 0);
}

void RichEdit::setSelLength(int length)
{
    setSelection(selStart(), length);
}

void RichEdit::setSelection(int start, int length)
{
    QTextCursor c = textCursor();
    richtext::setSelection(c, start, length);
    setTextCursor(c);
}

QString RichEdit::selectedText() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void RichEdit::replaceSelection(const QString &text)
{
    QTextCursor c = textCursor();
    richtext::replaceSelection(c, text);
    setTextCursor(c);
}

// ---- character attributes ----

int RichEdit::screenDpi() const
{
    const int dpi = logicalDpiY();
    return dpi > 0 ? dpi : units::DocumentDpi;
}

CharAttributes RichEdit::charAttributes() const
{
    const QTextCursor c = textCursor();
    const QTextCharFormat format = c.hasSelection() ? selectionCharFormat(c) : currentCharFormat();
    return richtext::charAttributes(format, document()->defaultFont(),
                                    palette().color(QPalette::Text), screenDpi());
}

QString RichEdit::fontName() const { return charAttributes().name; }
int RichEdit::charset() const { return charAttributes().charset; }
QColor RichEdit::color() const { return charAttributes().color; }
int RichEdit::size() const { return charAttributes().size; }
int RichEdit::height() const { return charAttributes().height; }
int RichEdit::style() const { return charAttributes().style; }

void RichEdit::mergeFormat(const QTextCharFormat &modifier)
{
    if (modifier.properties().isEmpty())
        return;
    // With a selection this formats it; without one, the insertion point.
    mergeCurrentCharFormat(modifier);
}

void RichEdit::setFontName(const QString &name) { mergeFormat(fontNameModifier(name)); }
void RichEdit::setCharset(int charset) { mergeFormat(charsetModifier(charset)); }
void RichEdit::setColor(const QColor &color) { mergeFormat(colorModifier(color)); }
void RichEdit::setSize(int points) { mergeFormat(sizeModifier(points)); }
void RichEdit::setHeight(int pixels) { mergeFormat(heightModifier(pixels, screenDpi())); }
void RichEdit::setStyle(int style) { mergeFormat(styleModifier(style)); }

void RichEdit::setCharAttributes(const CharAttributes &a)
{
    setFontName(a.name);
    setCharset(a.charset);
    setColor(a.color);
    setSize(a.size);
    setHeight(a.height);
    setStyle(a.style);
}

// ---- paragraph attributes ----

int RichEdit::paraAlignment() const { return richtext::alignment(textCursor()); }
int RichEdit::numbering() const { return richtext::numbering(textCursor()); }
ParaIndents RichEdit::indents() const { return richtext::indents(textCursor()); }
int RichEdit::firstIndent() const { return indents().first; }
int RichEdit::leftIndent() const { return indents().left; }
int RichEdit::rightIndent() const { return indents().right; }

void RichEdit::setParaAlignment(int code)
{
    QTextCursor c = textCursor();
    richtext::setAlignment(c, code);
}

void RichEdit::setNumbering(int code)
{
    QTextCursor c = textCursor();
    richtext::setNumbering(c, code);
}

bool RichEdit::setFirstIndent(int points, bool joinPrevious)
{
    QTextCursor c = textCursor();
    return richtext::setFirstIndent(c, points, joinPrevious);
}

bool RichEdit::setLeftIndent(int points, bool joinPrevious)
{
    QTextCursor c = textCursor();
    return richtext::setLeftIndent(c, points, joinPrevious);
}

bool RichEdit::setRightIndent(int points, bool joinPrevious)
{
    QTextCursor c = textCursor();
    return richtext::setRightIndent(c, points, joinPrevious);
}

// ---- undo state and widths ----

bool RichEdit::isModified() const { return document()->isModified(); }
void RichEdit::setModified(bool modified) { document()->setModified(modified); }

void RichEdit::setUpQuietly(const std::function<void()> &change)
{
    QTextDocument *doc = document();
    const bool modified = doc->isModified();
    const bool undo = doc->isUndoRedoEnabled();
    // Switching undo off empties its history: only where there is none yet.
    if (doc->isUndoAvailable() || doc->isRedoAvailable()) {
        change();
        return;
    }
    doc->setUndoRedoEnabled(false);
    try {
        change();
    } catch (...) {
        doc->setUndoRedoEnabled(undo);
        throw;
    }
    doc->setUndoRedoEnabled(undo);
    doc->setModified(modified);
}
int RichEdit::outerWidth() const { return width(); }
int RichEdit::clientWidth() const { return viewport()->width(); }

// ---- rich text in and out ----

QByteArray RichEdit::toRtf() const
{
    return rtf::writeRtf(*document());
}

QByteArray RichEdit::selectionToRtf() const
{
    return rtf::writeRtf(textCursor());
}

namespace {

// Plain text is refused only when the bytes are plainly not text: a NUL
// byte never stands in a CP1250 text file.
bool looksLikePlainText(const QByteArray &data)
{
    return !data.contains('\0');
}

} // namespace

void RichEdit::insertBytes(const QByteArray &data, QTextCursor &cursor)
{
    if (data.isEmpty())
        return;
    if (rtf::looksLikeRtf(data)) {
        const int before = richtext::textLength(*cursor.document());
        const rtf::ReadResult result = rtf::readRtf(data, cursor);
        for (const QString &warning : result.warnings)
            qWarning("RTF: %s", qPrintable(warning));
        // A damaged RTF text keeps what could be read. RTF is never shown
        // as its own code: one that gave nothing at all fails to load.
        if (!result.ok && richtext::textLength(*cursor.document()) == before)
            throw RichEditError(QString::fromLatin1(LoadFailedText));
        return;
    }
    if (!looksLikePlainText(data))
        throw RichEditError(QString::fromLatin1(LoadFailedText));
    rtf::readPlainCp1250(data, cursor);
}

void RichEdit::loadRtf(const QByteArray &data)
{
    replaceContent([&](QTextCursor &cursor) { insertBytes(data, cursor); });
}

// The content is read into a new document set up like the current one, and
// that document takes the current one's place only when the reading worked:
// bytes that cannot be read leave the user's text and undo history alone,
// and the bytes are read only once.
void RichEdit::replaceContent(const std::function<void(QTextCursor &)> &insert)
{
    std::unique_ptr<QTextDocument> fresh = blankDocument();
    QTextCursor cursor(fresh.get());
    insert(cursor);
    showDocument(std::move(fresh));
}

std::unique_ptr<QTextDocument> RichEdit::blankDocument() const
{
    auto fresh = std::make_unique<QTextDocument>();
    setUpLikeCurrent(*fresh);
    fresh->setUndoRedoEnabled(false);
    return fresh;
}

void RichEdit::setUpLikeCurrent(QTextDocument &fresh) const
{
    const QTextDocument *current = document();
    fresh.setDefaultFont(current->defaultFont());
    fresh.setDefaultTextOption(current->defaultTextOption()); // tab stop distance, wrapping
    fresh.setDocumentMargin(current->documentMargin());
    fresh.setIndentWidth(current->indentWidth());
    fresh.setUseDesignMetrics(current->useDesignMetrics());
}

void RichEdit::showDocument(std::unique_ptr<QTextDocument> fresh)
{
    QTextDocument *current = document();
    setUpLikeCurrent(*fresh);
    fresh->setUndoRedoEnabled(false); // what was read is no step to undo
    fresh->setUndoRedoEnabled(true);
    fresh->setModified(false);
    fresh->setParent(this);
    // The first document belongs to QTextEdit, which deletes it; later ones
    // are ours.
    const bool ours = current->parent() == this;
    setDocument(fresh.release());
    if (ours)
        delete current;
    setTextCursor(QTextCursor(document()));
    emit documentReplaced();
}

void RichEdit::appendRtf(const QByteArray &data)
{
    QTextCursor cursor(document());
    appendRtfAt(cursor, data);
}

void RichEdit::appendRtfAt(QTextCursor &cursor, const QByteArray &data)
{
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    try {
        insertBytes(data, cursor);
    } catch (...) {
        cursor.endEditBlock(); // an edit block left open would hold back every later change
        throw;
    }
    cursor.movePosition(QTextCursor::End);
    // A plain paragraph end: the next append brings its own paragraph format.
    cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
    cursor.endEditBlock();
}

RichEditError RichEditError::cannotRead(const QString &fileName, const QString &reason)
{
    return RichEditError(QStringLiteral("Nie można odczytać pliku „%1”.\n%2")
                             .arg(QDir::toNativeSeparators(fileName), reason));
}

RichEditError RichEditError::cannotWrite(const QString &fileName, const QString &reason)
{
    return RichEditError(QStringLiteral("Nie można zapisać dokumentu do pliku „%1”.\n%2")
                             .arg(QDir::toNativeSeparators(fileName), reason));
}

void RichEdit::loadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw RichEditError::cannotRead(fileName, file.errorString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RichEditError::cannotRead(fileName, file.errorString());
    // Text files made on this desktop are UTF-8, the older clients' ones CP1250.
    if (!rtf::looksLikeRtf(data) && looksLikePlainText(data)) {
        if (const std::optional<QString> text = rtf::decodeUtf8Text(data)) {
            replaceContent([&](QTextCursor &cursor) { rtf::insertPlainText(*text, cursor); });
            return;
        }
    }
    loadRtf(data);
}

void RichEdit::saveToFile(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw RichEditError::cannotWrite(fileName, file.errorString());
    const QByteArray data = toRtf();
    if (file.write(data) != data.size() || !file.commit())
        throw RichEditError::cannotWrite(fileName, file.errorString()); // an old file stays as it was
}

namespace {

// Each block's lines as (start, end) positions, by block number.
QMap<int, QList<std::pair<int, int>>> linesByBlock(const QList<RichEdit::WavyUnderline> &lines)
{
    QMap<int, QList<std::pair<int, int>>> byBlock;
    for (const RichEdit::WavyUnderline &line : lines)
        byBlock[line.range.block().blockNumber()].append({line.range.selectionStart(), line.range.selectionEnd()});
    return byBlock;
}

} // namespace

// Only the blocks whose lines changed are drawn again.
void RichEdit::setWavyUnderlines(const QString &kind, const QList<WavyUnderline> &lines)
{
    const auto before = linesByBlock(m_underlines.value(kind));
    const auto after = linesByBlock(lines);
    if (lines.isEmpty())
        m_underlines.remove(kind);
    else
        m_underlines.insert(kind, lines);
    QRegion changed;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    auto addBlock = [&](int number) {
        const QTextBlock block = document()->findBlockByNumber(number);
        if (block.isValid())
            changed += layout->blockBoundingRect(block).toAlignedRect().adjusted(0, 0, 0, 4).translated(-scroll);
    };
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            addBlock(it.key());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            addBlock(it.key());
    viewport()->update(changed & viewport()->rect());
}

namespace {

// A wave like the one word processors draw under a misspelt word: two
// pixels high, four long, whatever the zoom.
void drawWave(QPainter &painter, qreal left, qreal right, qreal y, const QColor &color)
{
    constexpr qreal Half = 2.0;
    constexpr qreal Height = 1.0;
    QPainterPath wave(QPointF(left, y));
    qreal x = left;
    for (int up = 0; x < right; up ^= 1) {
        const qreal next = qMin(x + Half, right);
        wave.quadTo(QPointF((x + next) / 2, y + (up ? -Height : Height) * 2), QPointF(next, y));
        x = next;
    }
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
}

} // namespace

// The lines' positions come from the blocks' layouts: the block's rectangle
// places its layout (frames and table cells included), its lines are placed
// relative to that. Only the blocks on screen have lines, so all are looked
// at (table cells are not in the order of their rectangles).
void RichEdit::paintWavyUnderlines(QPainter &painter, const QRectF &clip) const
{
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QList<WavyUnderline> &lines : m_underlines) {
        for (const WavyUnderline &underline : lines) {
            const QTextBlock block = underline.range.block();
            const QTextLayout *text = block.layout();
            const QRectF rect = layout->blockBoundingRect(block);
            if (!text || !rect.intersects(clip))
                continue;
            const int start = underline.range.selectionStart() - block.position();
            const int end = underline.range.selectionEnd() - block.position();
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                const int from = qMax(start, line.textStart());
                const int to = qMin(end, line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const qreal x1 = line.cursorToX(from);
                const qreal x2 = line.cursorToX(to);
                const qreal y = rect.top() + line.y() + line.ascent() + qMax<qreal>(2, line.descent() / 2);
                drawWave(painter, rect.left() + qMin(x1, x2), rect.left() + qMax(x1, x2), y, underline.color);
            }
        }
    }
    painter.restore();
}

// ---- clipboard ----

QStringList RichEdit::rtfMimeTypes()
{
    return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
            QStringLiteral("text/richtext")};
}

QMimeData *RichEdit::createMimeDataFromSelection() const
{
    QMimeData *data = new QMimeData;
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return data;
    const QByteArray rtfBytes = rtf::writeRtf(c);
    for (const QString &type : rtfMimeTypes())
        data->setData(type, rtfBytes);
    const QTextDocumentFragment fragment = c.selection();
    data->setHtml(rtf::mendHtml(fragment.toHtml()));
    data->setText(selectedText());
    return data;
}

bool RichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    for (const QString &type : rtfMimeTypes())
        if (source->hasFormat(type))
            return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source)
        return;
    for (const QString &type : rtfMimeTypes()) {
        const QByteArray bytes = source->data(type);
        if (!rtf::looksLikeRtf(bytes))
            continue;
        QTextCursor c = textCursor();
        c.beginEditBlock();
        c.removeSelectedText();
        const int before = textLength();
        const rtf::ReadResult result = rtf::readRtf(bytes, c);
        c.endEditBlock();
        setTextCursor(c);
        if (!result.ok && textLength() == before)
            break; // unreadable: try the other kinds
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source); // HTML, else plain text
}

// ---- events the window listens to ----

void RichEdit::keyReleaseEvent(QKeyEvent *event)
{
    QTextEdit::keyReleaseEvent(event);
    emit keyReleased(event);
}

void RichEdit::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    emit mousePressed(event);
}

void RichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    emit mouseReleased(event);
}

// Qt lays a tab out to its stop but draws no leader: the leaders (and bar
// tabs) are drawn over the text.
void RichEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.translate(offset);
    const QTextCursor selection = textCursor();
    const rtf::LeaderColors colors{palette().color(QPalette::Text), palette().color(QPalette::HighlightedText),
                                   selection.selectionStart(), selection.selectionEnd()};
    rtf::paintTabLeaders(painter, *document(), QRectF(event->rect()).translated(-offset), colors);
    paintWavyUnderlines(painter, QRectF(event->rect()).translated(-offset));
}
