/*
 * Drives the reading of one RTF input: read pulls tokens from a Tokenizer and passes each to a
 * handler that works on the state of the innermost group, the top of m_stack. Opening a group
 * pushes a copy of the parent's state and closing pops it and runs the frame's close action.
 * m_depth counts the real nesting, also past MaxGroupDepth, where no frames are pushed. Text, hex
 * and escaped bytes go through emitBytes and emitString, which send them to the document run or to
 * the part owning the current destination. The first error is kept with its byte offset.
 */
#include "editor/rtf/RtfBuilder.h"

#include <QTextDocument>

namespace rtf {

Builder::Builder(QTextCursor &cursor, const ReadOptions &options) : m_cursor(cursor), m_picture(!options.pictures)
{
    m_stack.reserve(64);
    // The bottom frame is the state outside every group, so state() always has a frame to return,
    // even before the first brace.
    m_stack.push_back(Frame{});
}

Builder::~Builder() = default;

// The Tokenizer lives only for this call; m_tokenizer points to it so openGroup and closeGroup can
// read positions, and is reset to null before returning. The whole read is one edit block on the
// cursor.
ReadResult Builder::read(QByteArrayView data)
{
    Tokenizer tokenizer(data);
    m_tokenizer = &tokenizer;
    m_cursor.beginEditBlock();
    // Reading stops at the end of input or once the document group, or a stray closing brace, has
    // closed the document.
    while (!m_documentClosed) {
        const Token token = tokenizer.next();
        if (token.kind == Token::End)
            break;
        switch (token.kind) {
        case Token::GroupOpen:
            openGroup();
            break;
        case Token::GroupClose:
            closeGroup();
            break;
        case Token::Word:
            handleWord(token);
            break;
        case Token::Symbol:
            handleSymbol(token.byte);
            break;
        case Token::Hex:
            handleHex(token.byte);
            break;
        case Token::Text:
            handleText(token.text);
            break;
        case Token::Binary:
            m_skipFallback = 0;
            if (state().destination == Destination::Picture)
                m_picture.binary(token.text);
            break;
        case Token::End:
            break;
        }
    }
    if (m_documentClosed && m_error.isEmpty()) {
        // Only blanks may follow the document group.
        for (qint64 i = tokenizer.position(); i < data.size(); ++i) {
            const char c = data[i];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0') {
                m_error = QStringLiteral("text after the end of the document");
                m_errorPos = i;
                break;
            }
        }
    }
    // With depth 0 nothing was ever opened, as for an input like "abc"; with depth above 0 the
    // braces never balanced.
    if (!m_documentClosed && m_error.isEmpty()) {
        m_error = m_depth > 0 ? QStringLiteral("the input ends with %1 group(s) still open").arg(m_depth)
                              : QStringLiteral("the input is not an RTF group");
        m_errorPos = tokenizer.position();
    }
    finishDocument();
    m_cursor.endEditBlock();
    m_tokenizer = nullptr;

    ReadResult result;
    result.warnings = m_warnings;
    // The tokenizer's error replaces the builder's when it comes earlier: a builder error at byte
    // 40 and a tokenizer error at byte 12 report byte 12.
    if (tokenizer.hasError() && (m_error.isEmpty() || tokenizer.errorPos() < m_errorPos)) {
        m_error = tokenizer.errorString();
        m_errorPos = tokenizer.errorPos();
    }
    if (!m_error.isEmpty()) {
        result.ok = false;
        result.error = QStringLiteral("%1 (at byte %2)").arg(m_error).arg(m_errorPos);
        result.errorPos = m_errorPos;
    }
    return result;
}

void Builder::openGroup()
{
    m_skipFallback = 0;
    ++m_depth;
    if (m_depth > MaxGroupDepth) {
        // Keep counting so the braces still pair up, but read nothing inside:
        // the text around the deep groups is still read.
        if (!m_tooDeepWarned) {
            m_warnings.append(QStringLiteral("groups nested more than %1 deep were left out (from byte %2)")
                                  .arg(MaxGroupDepth)
                                  .arg(m_tokenizer->position() - 1));
            m_tooDeepWarned = true;
        }
        return;
    }
    // The child starts from the parent's state but not starred, so a \* read before the brace does
    // not carry into the new group.
    Frame frame{m_stack.back().state, CloseAction::None};
    frame.state.starred = false;
    m_stack.push_back(frame);
}

void Builder::closeGroup()
{
    m_skipFallback = 0;
    if (m_depth == 0) {
        // A stray closing brace: the document is over; the rest is ignored.
        if (m_error.isEmpty()) {
            m_error = QStringLiteral("a closing brace without an opening one");
            m_errorPos = m_tokenizer->position() - 1;
        }
        m_documentClosed = true;
        return;
    }
    --m_depth;
    // Groups past the cap pushed no frame: with a cap of 1000, closing depth 1001 leaves 1000 and
    // returns, while closing depth 1000 leaves 999 and pops.
    if (m_depth >= MaxGroupDepth)
        return;
    if (m_depth == 0)
        finishDocument(); // while the document group's properties still hold
    const CloseAction action = m_stack.back().onClose;
    const GroupState closing = m_stack.back().state;
    m_stack.pop_back();
    // Numbering read in the closing group is handed to the parent instead of being dropped with
    // the frame, unless the parent is the bottom frame.
    if (action == CloseAction::EndNumbering && m_stack.size() > 1)
        state().para.legacyNumbering = closing.para.legacyNumbering;
    finishGroup(action);
    if (m_depth == 0)
        m_documentClosed = true;
}

void Builder::finishGroup(CloseAction action)
{
    switch (action) {
    case CloseAction::EndField:
        m_fields.end();
        break;
    case CloseAction::EndPicture:
        finishPicture();
        break;
    case CloseAction::EndFontEntry:
        m_fonts.finishEntry();
        // Code pages and character formats depend on font entries, so both caches must be
        // recomputed.
        invalidateCaches();
        break;
    case CloseAction::EndNumbering:
    case CloseAction::None:
        break;
    }
}

int Builder::codePage() const
{
    const Destination dest = state().destination;
    // Inside the font table the entry being defined decides the code page, elsewhere the current
    // character font.
    const int font = dest == Destination::FontTable ? m_fonts.entry() : state().chr.font;
    if (font != m_cachedFont)
        cacheCodePage(font);
    // Symbol glyphs are for shown text; names and instructions are plain text.
    if (m_cachedCodePage == SymbolCodePage && dest != Destination::Text)
        return m_ansiCodePage;
    return m_cachedCodePage;
}

void Builder::cacheCodePage(int font) const
{
    int page = m_ansiCodePage;
    // A negative font, an unknown font or a font without a code page falls back to the ANSI code
    // page.
    if (font >= 0) {
        const FontInfo *info = m_fonts.find(font);
        if (info && info->codePage)
            page = info->codePage;
    }
    m_cachedFont = font;
    m_cachedCodePage = page;
}

void Builder::invalidateCaches()
{
    // -2 is the value that makes codePage recompute its cache on the next call.
    m_cachedFont = -2;
    m_charCacheValid = false;
}

void Builder::handleWord(const Token &token)
{
    GroupState &s = state();
    const Destination dest = s.destination;
    // Words are ignored in skipped groups, in groups past the cap and outside any group.
    if (dest == Destination::Skip || m_depth > MaxGroupDepth || m_depth == 0)
        return;
    const Kw kw = keyword(token.text);
    const bool starred = s.starred;
    // \* applies only to the very next control word, so the flag is cleared as soon as a word
    // arrives.
    s.starred = false;
    if (kw == Kw::U) {
        handleUnicode(token.param);
        return;
    }
    m_skipFallback = 0;
    if (dest == Destination::SkipUnlessResult && kw != Kw::Ud && kw != Kw::Result
        && kw != Kw::ShapeResult && kw != Kw::FieldResult) {
        return;
    }
    if (kw == Kw::Unknown) {
        // An unknown starred word skips its whole group; an unknown plain word is simply ignored.
        if (starred)
            s.destination = Destination::Skip;
        return;
    }
    if (handleDestination(kw, token))
        return;
    switch (dest) {
    case Destination::FontTable:
        m_fonts.word(kw, token);
        invalidateCaches();
        return;
    case Destination::ColorTable:
        m_colors.word(kw, token.param);
        return;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
        if (!m_lists.word(kw, token, dest == Destination::ListTable))
            handleCharacterWord(kw, token); // \f of a level names the bullet's font
        return;
    case Destination::Picture:
        m_picture.word(kw, token);
        return;
    case Destination::LegacyNumbering:
        if (m_lists.numberingWord(kw, token))
            return;
        // Legacy numbering words not claimed here fall through to the character and paragraph
        // handlers.
        break;
    default:
        break;
    }
    // The handlers are tried in order and the first to claim the word ends the search.
    if (handleCharacterWord(kw, token) || handleParagraphWord(kw, token)
        || handleTableWord(kw, token)) {
        return;
    }
    if (dest == Destination::Text)
        handleBreakWord(kw);
}

void Builder::handleSymbol(uchar symbol)
{
    GroupState &s = state();
    if (s.destination == Destination::Skip || m_depth > MaxGroupDepth || m_depth == 0)
        return;
    if (symbol == '*') {
        s.starred = true;
        return;
    }
    s.starred = false;
    m_skipFallback = 0;
    switch (symbol) {
    case '\\': case '{': case '}': {
        const char c = char(symbol);
        // Escaped braces and backslashes go through emitBytes like ordinary text, so they join the
        // current run and are decoded with its code page.
        emitBytes(QByteArrayView(&c, 1));
        break;
    }
    // \~, \- and \_ become a no-break space, a soft hyphen and a non-breaking hyphen.
    case '~': emitString(u"\u00A0"); break;
    case '-': emitString(u"\u00AD"); break;
    case '_': emitString(u"\u2011"); break;
    case '\t': emitString(u"\t"); break;
    case ':': break; // index subentry
    case '|': break; // formula character
    default: break;
    }
}

void Builder::handleText(QByteArrayView bytes)
{
    if (m_depth > MaxGroupDepth || m_depth == 0)
        return;
    const Destination dest = state().destination;
    if (dest == Destination::Skip || dest == Destination::SkipUnlessResult)
        return;
    state().starred = false;
    if (m_skipFallback > 0) {
        const qsizetype n = qMin<qsizetype>(m_skipFallback, bytes.size());
        m_skipFallback -= int(n);
        bytes = bytes.sliced(n);
        if (bytes.isEmpty())
            return;
    }
    // A picture's text is its hex digits.
    if (dest == Destination::Picture) {
        m_picture.hexText(bytes);
        return;
    }
    emitBytes(bytes);
}

void Builder::handleHex(uchar byte)
{
    if (m_depth > MaxGroupDepth || m_depth == 0)
        return;
    const Destination dest = state().destination;
    if (dest == Destination::Skip || dest == Destination::SkipUnlessResult)
        return;
    // A \'hh escape counts as one fallback character.
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    const char c = char(byte);
    emitBytes(QByteArrayView(&c, 1));
}

void Builder::handleUnicode(int value)
{
    m_skipFallback = 0;
    // Values above 32767 arrive as negative numbers: -3 becomes 65533.
    char16_t c = char16_t(value < 0 ? value + 65536 : value);
    if (QChar::isHighSurrogate(c)) {
        m_highSurrogate = c;
    } else if (QChar::isLowSurrogate(c)) {
        if (m_highSurrogate) {
            const char16_t pair[2] = {m_highSurrogate, c};
            emitString(QStringView(pair, 2));
        }
        m_highSurrogate = 0;
    } else {
        m_highSurrogate = 0;
        if (c != 0)
            emitString(QStringView(&c, 1));
    }
    m_skipFallback = qBound(0, state().unicodeSkip, 255);
}

// Bytes of the current destination: text goes to the document undecoded (so
// double-byte characters split over \'hh escapes join), the rest decoded now.
void Builder::emitBytes(QByteArrayView bytes)
{
    m_highSurrogate = 0; // a high surrogate pairs only with the \u right after it
    if (state().destination == Destination::Text) {
        // Hidden text is dropped, not inserted.
        if (!state().chr.hidden)
            appendBytes(bytes);
        return;
    }
    QString text;
    // Outside the document text, bytes are decoded at once with the code page of the current font.
    m_decoder.decode(codePage(), bytes, text);
    emitString(text);
}

void Builder::emitString(QStringView text)
{
    switch (state().destination) {
    case Destination::Text:
        if (!state().chr.hidden)
            appendText(text);
        break;
    case Destination::FontTable:
        m_fonts.text(text);
        // Table text can change a font entry or colour, so cached formats are recomputed.
        invalidateCaches();
        break;
    case Destination::ColorTable:
        m_colors.text(text);
        invalidateCaches();
        break;
    case Destination::FieldInstruction:
        m_fields.instructionText(text);
        break;
    case Destination::ListLevelText:
        m_lists.levelText(text);
        break;
    case Destination::LegacyNumberText:
        m_lists.numberingText(text);
        break;
    default:
        break;
    }
}

} // namespace rtf
