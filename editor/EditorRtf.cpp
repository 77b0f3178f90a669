/*
 * Converts the editor's content to and from RTF through normaliseLines, so both directions see CR
 * LF line ends.
 */
#include "editor/EditorRtf.h"

#include "editor/RichEdit.h"

QByteArray normaliseLines(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 32 + 2);
    // qstrnlen stops at the first NUL byte, so everything after it is ignored.
    const qsizetype end = qsizetype(qstrnlen(text.constData(), size_t(text.size())));
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        out.append(text.constData() + lineStart, i - lineStart).append("\r\n");
        // CR followed by LF is one line end. For example, "a\r\nb\rc" becomes "a\r\nb\r\nc\r\n".
        if (c == '\r' && i + 1 < end && text.at(i + 1) == '\n')
            ++i;
        lineStart = i + 1;
    }
    // The last line counts even without a line end; a final line end adds
    // no empty line.
    if (lineStart < end)
        out.append(text.constData() + lineStart, end - lineStart).append("\r\n");
    return out;
}

QByteArray EditorToRtf(const RichEdit &editor)
{
    return normaliseLines(editor.toRtf());
}

void RtfToEditor(const QByteArray &text, RichEdit &editor)
{
    editor.loadRtf(normaliseLines(text));
}
