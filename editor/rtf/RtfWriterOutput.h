#pragma once
// The byte side of the RTF writer: control words, escaped text and picture
// data, with lines ended by CR LF and kept short. A line is only broken
// between tokens, where RTF ignores a line end; a control word that is
// followed by text gets its delimiting blank first.

#include <QByteArray>
#include <QString>

namespace rtf {

class RtfOutput {
public:
    // Lines are broken at the first token boundary after this many bytes.
    static constexpr int LineLimit = 200;

    // "\name" or "\nameN".
    void word(const char *name);
    void word(const char *name, int param);
    // A control symbol or raw syntax ("{", "}", "\*", "\~"); never delimited.
    void raw(const char *syntax);
    // Text in the run's code page: CP1250 characters as themselves or \'xx,
    // the rest as \uN? (N signed 16-bit, one per UTF-16 unit); tabs as \tab,
    // line separators as \line, RTF specials escaped.
    void text(const QString &text, bool cp1250);
    // Picture bytes as hex digits, 128 to a line.
    void hex(const QByteArray &data);
    // Ends the current line (after \par, after the header groups).
    void newLine();

    const QByteArray &bytes() const { return m_out; }

private:
    void token(const char *data, qsizetype size, bool startsWithText);
    void textChar(char16_t c, bool cp1250);

    QByteArray m_out;
    qsizetype m_lineStart = 0;
    bool m_afterWord = false; // the last token was a control word awaiting a delimiter
};

} // namespace rtf
