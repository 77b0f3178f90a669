#pragma once
// Builds a document from RTF tokens, writing through a QTextCursor. One
// object reads one input. The work is split over five files: RtfBuilder.cpp
// (groups, tokens, text decoding), RtfBuilderWords.cpp (control words),
// RtfBuilderTables.cpp (font, colour and list tables, fields, pictures),
// RtfBuilderOutput.cpp (text runs, paragraphs, lists) and RtfBuilderCells.cpp
// (tables in the document).

#include "editor/rtf/RtfCodepages.h"
#include "editor/rtf/RtfKeywords.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfState.h"
#include "editor/rtf/RtfTabs.h"
#include "editor/rtf/RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

#include <vector>

class QTextList;
class QTextTable;

namespace rtf {

class Builder {
public:
    static constexpr int MaxGroupDepth = 1000;

    explicit Builder(QTextCursor &cursor);
    ~Builder();
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    ReadResult read(QByteArrayView data);

private:
    enum class CloseAction : quint8 { None, EndField, EndPicture, EndNumbering, EndFontEntry };

    struct Frame {
        GroupState state;
        CloseAction onClose = CloseAction::None;
    };
    struct FontInfo {
        QString name;
        int charset = -1;
        int codePage = 0; // 0: the document's
    };
    struct ListLevel {
        int numberFormat = 0; // \levelnfc
        int start = 1;
        QString text;         // \leveltext: length, literal text and placeholders
    };
    struct ListDef {
        int id = 0;
        QList<ListLevel> levels;
    };
    struct LegacyNumbering {
        int kind = 0; // 0 numbered body, 1 bullet, 2..10 outline levels
        int style = int(QTextListFormat::ListDecimal);
        int start = 1;
        QString before, after;
        bool inAfter = false;
    };
    struct Field {
        int depth = 0;
        QString instruction;
    };
    struct Picture {
        int depth = 0;
        int kind = 0; // 0 none, 1 png, 2 jpeg, 3 other
        int width = 0, height = 0, widthGoal = 0, heightGoal = 0;
        int scaleX = 100, scaleY = 100;
        QByteArray hex;
        QByteArray binary;
    };

    // groups and tokens (RtfBuilder.cpp; the handle...Word functions in RtfBuilderWords.cpp)
    void openGroup();
    void closeGroup();
    void finishGroup(CloseAction action);
    void handleWord(const Token &token);
    bool handleDestination(Kw kw, const Token &token);
    bool handleCharacterWord(Kw kw, const Token &token);
    bool handleParagraphWord(Kw kw, const Token &token);
    void addTabStop(ParaState &para, int twips, bool bar);
    bool handleTableWord(Kw kw, const Token &token);
    bool handleBreakWord(Kw kw);
    void handleSymbol(uchar symbol);
    void handleText(QByteArrayView bytes);
    void handleHex(uchar byte);
    void handleUnicode(int value);
    void emitBytes(QByteArrayView bytes);
    void emitString(QStringView text);
    int codePage() const;
    void cacheCodePage(int font) const;
    GroupState &state() { return m_stack.back().state; }
    const GroupState &state() const { return m_stack.back().state; }

    // tables, fields and pictures (RtfBuilderTables.cpp)
    void fontTableWord(Kw kw, const Token &token);
    void fontTableText(QStringView text);
    void finishFontEntry();
    void colorTableText(QStringView text);
    void listTableWord(Kw kw, const Token &token);
    bool legacyNumberingWord(Kw kw, const Token &token);
    void startField();
    void startFieldResult();
    void pictureWord(Kw kw, const Token &token);
    void finishPicture();
    QString resourceName(const QByteArray &data) const;

    // the document (RtfBuilderOutput.cpp; tables in RtfBuilderCells.cpp)
    void appendBytes(QByteArrayView bytes);
    void appendText(QStringView text);
    void flushRun();
    void placeCursor();
    void endParagraph();
    void applyParagraph();
    bool applyList();
    QTextList *listFor(int override, int level, bool &created);
    QTextList *legacyListFor(int numbering, bool &created);
    void endCell();
    void endRow();
    void enterTable();
    void leaveTable();
    void moveToPendingCell();
    void insertImage(const QImage &image, const QString &name, double width, double height);
    QTextCharFormat charFormat(const CharState &chr) const;
    QTextBlockFormat blockFormat(const ParaState &para) const;
    void finishDocument();

    QTextCursor &m_cursor;
    TextDecoder m_decoder;
    Tokenizer *m_tokenizer = nullptr;

    std::vector<Frame> m_stack;
    int m_depth = 0;         // real nesting, also past the cap
    bool m_documentClosed = false;
    int m_ansiCodePage = DefaultCodePage;
    int m_defaultFont = -1;
    int m_skipFallback = 0;  // fallback characters after \uN still to skip
    char16_t m_highSurrogate = 0;
    QString m_error;
    qint64 m_errorPos = -1;
    QStringList m_warnings;
    bool m_tooDeepWarned = false;

    QHash<int, FontInfo> m_fonts;
    int m_fontEntry = -1;
    QString m_fontName;
    QList<QColor> m_colors;  // [0] is the automatic colour
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    QStringList m_links{QString()};
    std::vector<Field> m_fields;
    Picture m_picture;
    int m_footnotes = 0;

    QList<ListDef> m_lists;
    QHash<int, int> m_overrides; // \ls number -> \listid
    QList<LegacyNumbering> m_legacy{LegacyNumbering()};
    int m_legacyCurrent = 0;     // the \pn definition being read

    // output state
    QString m_runText;
    QByteArray m_runBytes;
    int m_runCodePage = 0;
    CharState m_runChar;
    bool m_runInTable = false;
    bool m_finished = false;
    ParaState m_blockPara;       // the properties the current block was given
    bool m_blockParaValid = false;

    // Converting states to formats is costly; the last one is kept.
    void invalidateCaches();
    mutable CharState m_cachedChar;
    mutable QTextCharFormat m_cachedCharFormat;
    mutable bool m_charCacheValid = false;
    mutable int m_cachedFont = -2;
    mutable int m_cachedCodePage = 0;
    bool m_needBlock = false;    // a paragraph ended; the next content starts a new block
    bool m_paragraphHasContent = false;
    QHash<qint64, QTextList *> m_qtLists;
    QTextList *m_legacyList = nullptr;
    int m_legacyListKey = -1;
    QTextTable *m_table = nullptr;
    int m_row = 0, m_column = 0;
    bool m_cellPending = false, m_rowPending = false;
    QList<int> m_cellRights;     // \cellx of the current row definition
};

} // namespace rtf
