#pragma once
// The document editor control: a QTextEdit that speaks in the units of a
// rich-edit control (lines are paragraphs, positions are plain-text
// positions, sizes in points, indents in points) and moves rich text as RTF
// through files, byte streams and the clipboard.

#include "editor/RichTextOps.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <stdexcept>

class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPainter;

// A load or save that failed; text() is what the user is shown.
class RichEditError : public std::runtime_error {
public:
    explicit RichEditError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }
    // A file that could not be read or written, and the system's reason.
    static RichEditError cannotRead(const QString &fileName, const QString &reason);
    static RichEditError cannotWrite(const QString &fileName, const QString &reason);
private:
    QString m_text;
};

class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    using CharAttributes = richtext::CharAttributes;
    using ParaIndents = richtext::ParaIndents;

    static constexpr const char *DefaultFontName = "Times New Roman";
    static constexpr int DefaultFontSize = 12; // points
    // Text of the error thrown when bytes are neither RTF nor plain text.
    static constexpr const char *LoadFailedText = "Failed to Load Stream";

    explicit RichEdit(QWidget *parent = nullptr);

    // ---- text and lines (a paragraph is a line) ----
    QString plainText() const;      // one character per cursor position
    int textLength() const;
    int lineCount() const;
    QString lineText(int line) const;
    int lineFromChar(int pos) const;
    int lineIndex(int line) const;  // first position of a line, -1 when out of range

    // ---- selection ----
    int selStart() const;
    int selLength() const;
    void setSelStart(int start);     // collapses the selection there
    void setSelLength(int length);   // extends from selStart()
    void setSelection(int start, int length);
    QString selectedText() const;    // plain text of the selection, '\n' between lines
    void replaceSelection(const QString &text);
    // selectAll(), cut(), copy(), paste(), undo(), setReadOnly() come from QTextEdit.

    // ---- character attributes of the selection (or the insertion point) ----
    CharAttributes charAttributes() const;
    QString fontName() const;
    int charset() const;
    QColor color() const;
    int size() const;     // points
    int height() const;   // pixels at screenDpi()
    int style() const;    // richtext::CharStyle bits
    void setFontName(const QString &name);
    void setCharset(int charset);
    void setColor(const QColor &color);
    void setSize(int points);      // ignored when points <= 0
    void setHeight(int pixels);    // sets the size from |pixels| at screenDpi()
    void setStyle(int style);
    // Applies all of them, in the order name, charset, colour, size, height, style.
    void setCharAttributes(const CharAttributes &attributes);
    int screenDpi() const;

    // ---- paragraph attributes of the selection ----
    int paraAlignment() const;          // richtext::Alignment codes: 0 left, 1 right, 2 centre
    void setParaAlignment(int code);
    int numbering() const;              // 0 none, 1 bullet (2 numbered, read from files)
    void setNumbering(int code);
    ParaIndents indents() const;        // points
    int firstIndent() const;
    int leftIndent() const;
    int rightIndent() const;
    // Each returns whether a paragraph changed; joinPrevious makes the change
    // part of the previous undo step, so one ruler drag is undone at once.
    bool setFirstIndent(int points, bool joinPrevious = false);
    bool setLeftIndent(int points, bool joinPrevious = false);
    bool setRightIndent(int points, bool joinPrevious = false);

    // ---- undo state ----
    bool isModified() const;
    void setModified(bool modified);
    // Runs a change that sets the editor up rather than edits the document:
    // it leaves no undo step and keeps the modified flag as it was.
    void setUpQuietly(const std::function<void()> &change);

    // ---- outer and client widths, in pixels ----
    int outerWidth() const;
    int clientWidth() const;

    // ---- rich text in and out ----
    QByteArray toRtf() const;            // the whole content
    QByteArray selectionToRtf() const;   // the selection only
    // Replaces the whole content: RTF when the bytes are RTF, plain CP1250
    // text otherwise. Throws RichEditError with LoadFailedText when bytes are
    // neither, or are RTF that gives nothing, and then leaves the editor,
    // its undo history included, as it was. On success the undo history is
    // cleared.
    void loadRtf(const QByteArray &data);
    // Appends at the end of the content, keeping its formatting and without
    // touching the clipboard, what loadRtf(data) would show, followed by a
    // paragraph end: like the whole of another control copied and pasted at
    // the end, final paragraph mark included. So the document grows by
    // (that control's textLength() + 1) characters, and the next append
    // starts on a line of its own.
    void appendRtf(const QByteArray &data);
    // The same at the end of the document a cursor is in (one the editor
    // does not show yet, say); the cursor ends at the document's end.
    static void appendRtfAt(QTextCursor &cursor, const QByteArray &data);
    // Builds new content apart from the screen, then shows it in one step:
    // fill gets a cursor in an empty document set up like this editor's,
    // which no layout follows while it grows (laying out every appended
    // piece on screen cost most of a composition); the editor then lays it
    // out a screenful first and the rest between events. The undo history
    // starts empty and the document unmodified. When fill throws, the
    // editor's content stays as it was.
    void rebuildContent(const std::function<void(QTextCursor &)> &fill) { replaceContent(fill); }
    // The same in two steps, for content built on another thread: an empty
    // document set up like this editor's, owned by nobody (the builder may
    // move it to its thread and must move it back), and that document, once
    // built, shown in place of the content as rebuildContent shows its own:
    // set up like this editor's, unmodified, the undo history empty. The
    // editor takes it over.
    std::unique_ptr<QTextDocument> blankDocument() const;
    void showDocument(std::unique_ptr<QTextDocument> document);
    // What loadRtf(data) reads, read at the cursor of a document of one's
    // own: on any thread, since no widget is touched. Throws RichEditError
    // as loadRtf does.
    static void insertBytes(const QByteArray &data, QTextCursor &cursor);
    // Whole files. A failure throws RichEditError with a Polish message that
    // names the file and the system's reason, and leaves the editor (and, on
    // saving, an existing file) as it was: a file is replaced only once the
    // new content has been written completely.
    void loadFromFile(const QString &fileName);
    void saveToFile(const QString &fileName) const;

    // MIME types offered on copy, first the one read first on paste.
    static QStringList rtfMimeTypes();

    // A wavy line under a stretch of text (a misspelt word), drawn by this
    // view over the text: the document never holds it, so it is not in the
    // RTF, the clipboard or a printed copy. The range follows the text as it
    // is edited. Each kind of line is set on its own, in document order;
    // all are drawn.
    struct WavyUnderline {
        QTextCursor range;
        QColor color;
    };
    void setWavyUnderlines(const QString &kind, const QList<WavyUnderline> &lines);

signals:
    void keyReleased(QKeyEvent *event);
    void mousePressed(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    // A loaded file or RTF text now stands in a new document().
    void documentReplaced();

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void mergeFormat(const QTextCharFormat &modifier);
    // Makes a document filled through insert the editor's content, outside
    // the undo history: unmodified, the caret at its start. When insert
    // throws, the editor's content stays as it was.
    void replaceContent(const std::function<void(QTextCursor &)> &insert);
    void setUpLikeCurrent(QTextDocument &fresh) const;

    void paintWavyUnderlines(QPainter &painter, const QRectF &clip) const;

    QMap<QString, QList<WavyUnderline>> m_underlines;
};
