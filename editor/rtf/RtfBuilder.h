#pragma once
// Builds a document from RTF tokens, writing through a QTextCursor. One
// object reads one input. The builder keeps the groups with their character
// and paragraph state, decodes text and writes it at the cursor; each
// destination with state of its own is read by a part that owns that state:
// fonts (RtfFontTable), colours (RtfColorTable), lists (RtfListTable),
// fields (RtfFields), pictures (RtfPicture) and the document's tables
// (RtfTableWriter). RtfBuilder.cpp holds groups, tokens and text decoding,
// RtfBuilderWords.cpp the control words, RtfBuilderOutput.cpp the writing.

#include "editor/rtf/RtfCodepages.h"
#include "editor/rtf/RtfColorTable.h"
#include "editor/rtf/RtfFields.h"
#include "editor/rtf/RtfFontTable.h"
#include "editor/rtf/RtfKeywords.h"
#include "editor/rtf/RtfListTable.h"
#include "editor/rtf/RtfPicture.h"
#include "editor/rtf/RtfReader.h"
#include "editor/rtf/RtfState.h"
#include "editor/rtf/RtfTableWriter.h"
#include "editor/rtf/RtfTokenizer.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

namespace rtf {

class Builder {
public:
    static constexpr int MaxGroupDepth = 1000;

    Builder(QTextCursor &cursor, const ReadOptions &options);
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

    // groups and tokens (RtfBuilder.cpp; the handle...Word functions in RtfBuilderWords.cpp)
    void openGroup();
    void closeGroup();
    void finishGroup(CloseAction action);
    void handleWord(const Token &token);
    bool handleDestination(Kw kw, const Token &token);
    bool handleCharacterWord(Kw kw, const Token &token);
    bool handleParagraphWord(Kw kw, const Token &token);
    void addTabStop(ParaState &para, units::Twips position, bool bar);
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

    // the document (RtfBuilderOutput.cpp)
    void appendBytes(QByteArrayView bytes);
    void appendText(QStringView text);
    void flushRun();
    void placeCursor();
    void endParagraph();
    void applyParagraph();
    void endCell();
    void endRow();
    void enterTable();
    void moveToPendingCell();
    void leaveTable();
    void cursorMoved();
    void finishPicture();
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
    int m_skipFallback = 0;  // fallback characters after \uN still to skip
    char16_t m_highSurrogate = 0;
    QString m_error;
    qint64 m_errorPos = -1;
    QStringList m_warnings;
    bool m_tooDeepWarned = false;
    int m_footnotes = 0;

    // the parts
    FontTable m_fonts;
    ColorTable m_colors;
    ListTable m_lists;
    Fields m_fields;
    PictureReader m_picture;
    TableWriter m_tables;

    // the run of text not yet inserted: bytes still to decode, then text
    QString m_runText;
    QByteArray m_runBytes;
    int m_runCodePage = 0;
    CharState m_runChar;
    bool m_runInTable = false;

    // the block being written
    bool m_finished = false;
    ParaState m_blockPara;       // the properties the current block was given
    bool m_blockParaValid = false;
    bool m_needBlock = false;    // a paragraph ended; the next content starts a new block
    bool m_paragraphHasContent = false;

    // Converting states to formats is costly; the last one is kept.
    void invalidateCaches();
    mutable CharState m_cachedChar;
    mutable QTextCharFormat m_cachedCharFormat;
    mutable bool m_charCacheValid = false;
    mutable int m_cachedFont = -2;
    mutable int m_cachedCodePage = 0;
};

} // namespace rtf
