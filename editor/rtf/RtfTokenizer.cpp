/*
 * Splits the bytes by scanning a view, with m_pos as the read position. next dispatches on the
 * current byte, readControl handles what follows a backslash, and readWord reads a control word's
 * letters, optional signed number and delimiting space, turning a positive \bin into a Binary
 * token over the raw bytes. Text and Word tokens are views into the input, so the input must
 * outlive them. Only the first error is kept, and apart from a trailing backslash, scanning goes
 * on past it.
 */
#include "editor/rtf/RtfTokenizer.h"

#include <climits>

namespace rtf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a byte that is no hex digit, which the \' escape reports as an error.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void Tokenizer::raiseError(const QString &message, qint64 pos)
{
    // Later problems are dropped, so the reported message and position are those of the earliest
    // one.
    if (m_error.isEmpty()) {
        m_error = message;
        m_errorPos = pos;
    }
}

Token Tokenizer::next()
{
    const qint64 size = m_data.size();
    const char *d = m_data.data();
    while (m_pos < size) {
        const qint64 start = m_pos;
        const char c = d[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            return Token{Token::GroupOpen, false, 0, 0, {}, start};
        case '}':
            ++m_pos;
            return Token{Token::GroupClose, false, 0, 0, {}, start};
        case '\\':
            return readControl(start);
        case '\r':
        case '\n':
            // Line ends also end a text run, so a run never spans them, while spaces and tabs stay
            // inside runs.
            ++m_pos; // line ends carry no meaning in RTF
            continue;
        default: {
            qint64 end = m_pos + 1;
            // E.g. "ab\par" gives a Text token "ab", then the word on the next call.
            while (end < size) {
                const char e = d[end];
                if (e == '{' || e == '}' || e == '\\' || e == '\r' || e == '\n')
                    break;
                ++end;
            }
            m_pos = end;
            return Token{Token::Text, false, 0, 0, m_data.sliced(start, end - start), start};
        }
        }
    }
    return Token{Token::End, false, 0, 0, {}, m_pos};
}

Token Tokenizer::readControl(qint64 start)
{
    const qint64 size = m_data.size();
    const char *d = m_data.data();
    m_pos = start + 1;
    // The backslash is the last byte: End is returned at its position, with an error.
    if (m_pos >= size) {
        raiseError(QStringLiteral("the input ends after a backslash"), start);
        return Token{Token::End, false, 0, 0, {}, start};
    }
    const char c = d[m_pos];
    if (isLetter(c))
        return readWord(start);
    ++m_pos;
    if (c == '\'') {
        // Each digit is checked against the end; e.g. "\'e9" gives byte 0xE9, i.e. 233.
        const int hi = m_pos < size ? hexValue(d[m_pos]) : -1;
        const int lo = m_pos + 1 < size ? hexValue(d[m_pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            raiseError(QStringLiteral("a bad \\' escape"), start);
            // m_pos is already past the quote, so a lone "e" after it is read next as plain text.
            return Token{Token::Symbol, false, 0, 0, {}, start}; // ignored by the reader
        }
        m_pos += 2;
        return Token{Token::Hex, false, uchar(hi * 16 + lo), 0, {}, start};
    }
    // Backslash before a line end is a paragraph mark, as \par.
    if (c == '\r' || c == '\n')
        return Token{Token::Word, false, 0, 0, QByteArrayView("par"), start};
    // E.g. "\{" gives a Symbol whose byte is '{'; m_pos is already past it.
    return Token{Token::Symbol, false, uchar(c), 0, {}, start};
}

Token Tokenizer::readWord(qint64 start)
{
    const qint64 size = m_data.size();
    const char *d = m_data.data();
    const qint64 nameStart = m_pos;
    while (m_pos < size && isLetter(d[m_pos]))
        ++m_pos;
    qint64 nameLength = m_pos - nameStart;
    // The name is cut to 32 letters but m_pos stays past all of them, so the rest is not read as
    // another word or as text.
    if (nameLength > MaxWordLength) {
        raiseError(QStringLiteral("a control word longer than 32 letters"), start);
        nameLength = MaxWordLength;
    }
    Token token{Token::Word, false, 0, 0, m_data.sliced(nameStart, nameLength), start};

    bool negative = false;
    // A minus counts only before a digit; otherwise it is left to be read as text.
    if (m_pos + 1 < size && d[m_pos] == '-' && isDigit(d[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < size && isDigit(d[m_pos])) {
        long long value = 0;
        while (m_pos < size && isDigit(d[m_pos])) {
            // Accumulating stops once the value passes INT_MAX, and long long holds INT_MAX times
            // 10 plus 9, so it cannot overflow; e.g. "\fs99999999999" gives INT_MAX, and with a
            // minus -INT_MAX.
            if (value <= INT_MAX) // keep counting the digits, clamp the value
                value = value * 10 + (d[m_pos] - '0');
            ++m_pos;
        }
        if (value > INT_MAX)
            value = INT_MAX;
        token.hasParam = true;
        token.param = negative ? int(-value) : int(value);
    }
    // Only one space is taken; a second one is text.
    if (m_pos < size && d[m_pos] == ' ')
        ++m_pos; // the delimiting space belongs to the word

    // \bin with no number, zero or a negative number stays a plain Word token.
    if (token.text == QByteArrayView("bin") && token.hasParam && token.param > 0) {
        qint64 length = token.param;
        // E.g. "\bin10 abc" at the end of input holds 3 bytes after the space, so the token gets
        // those 3 and an error is raised.
        if (length > size - m_pos) {
            raiseError(QStringLiteral("\\bin data runs past the end of the input"), start);
            length = size - m_pos;
        }
        token.kind = Token::Binary;
        // The data is skipped over whole, so braces and backslashes inside it are bytes, not
        // tokens.
        token.text = m_data.sliced(m_pos, length);
        m_pos += length;
    }
    return token;
}

} // namespace rtf
