#include "editor/rtf/RtfWriterOutput.h"

#include "core/Cp1250.h"

#include <cstdio>
#include <cstring>

namespace rtf {

namespace {

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '-' || c == ' ';
}

} // namespace

void RtfOutput::token(const char *data, qsizetype size, bool startsWithText)
{
    if (size == 0)
        return;
    // A control word ends at the first character that cannot continue it;
    // text that could continue it (letters, digits, '-', a blank) needs the
    // delimiting blank, which RTF then drops.
    if (m_afterWord && startsWithText && isWordChar(data[0])) {
        // The blank belongs to the control word: when a line end came
        // between them, it goes before that line end, not into the text.
        if (m_out.size() == m_lineStart && m_out.endsWith("\r\n")) {
            m_out.insert(m_out.size() - 2, ' ');
            m_lineStart = m_out.size();
        } else {
            m_out.append(' ');
        }
    }
    if (m_out.size() - m_lineStart >= LineLimit)
        newLine();
    m_out.append(data, size);
    m_afterWord = false;
}

void RtfOutput::word(const char *name)
{
    token(name, qsizetype(std::strlen(name)), false);
    m_afterWord = true;
}

void RtfOutput::word(const char *name, int param)
{
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%s%d", name, param);
    token(buf, n, false);
    m_afterWord = true;
}

void RtfOutput::raw(const char *syntax)
{
    token(syntax, qsizetype(std::strlen(syntax)), false);
}

void RtfOutput::newLine()
{
    m_out.append("\r\n");
    m_lineStart = m_out.size();
    // A line end delimits nothing: a control word still waiting for its
    // blank keeps waiting.
}

void RtfOutput::text(const QString &text, bool cp1250)
{
    for (QChar ch : text)
        textChar(ch.unicode(), cp1250);
}

void RtfOutput::textChar(char16_t c, bool cp1250)
{
    switch (c) {
    case u'\\': token("\\\\", 2, false); return;
    case u'{': token("\\{", 2, false); return;
    case u'}': token("\\}", 2, false); return;
    case u'\t': word("\\tab"); return;
    case 0x2028: word("\\line"); return;
    case 0xFDD0: case 0xFDD1: case 0xFFFC: case 0x2029: return; // structure, not text
    default: break;
    }
    if (c < 0x20)
        return; // control characters have no place in a paragraph
    if (c < 0x80) {
        const char b = char(c);
        token(&b, 1, true);
        return;
    }
    const uchar b = cp1250 ? cp1250::toByte(c) : 0;
    char buf[16];
    if (b) {
        const int n = std::snprintf(buf, sizeof buf, "\\'%02x", b);
        token(buf, n, false);
        return;
    }
    // \uN takes a signed 16-bit number; '?' is the one fallback byte (\uc1).
    const int n = std::snprintf(buf, sizeof buf, "\\u%d?", int(qint16(c)));
    token(buf, n, false);
}

void RtfOutput::hex(const QByteArray &data)
{
    static const char digits[] = "0123456789abcdef";
    if (m_afterWord)
        m_out.append(' '); // hex digits would continue the control word
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i % 64 == 0)
            newLine();
        const unsigned char b = (unsigned char)data.at(i);
        m_out.append(digits[b >> 4]).append(digits[b & 15]);
    }
    newLine();
    m_afterWord = false;
}

} // namespace rtf
