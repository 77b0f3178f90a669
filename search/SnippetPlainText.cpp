#include "search/SnippetPlainText.h"

#include "editor/rtf/PlainTextExport.h"
#include "editor/rtf/RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

namespace search {

std::optional<QString> SnippetPlainText(const QByteArray &content)
{
    if (content.isEmpty())
        return QString();
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    if (rtf::looksLikeRtf(content)) {
        // The text alone: no picture is read, let alone decoded.
        const rtf::ReadResult result = rtf::readRtf(content, cursor, rtf::ReadOptions{.pictures = false});
        // Damaged RTF keeps what could be read, as in the editor.
        if (!result.ok && document.isEmpty())
            return std::nullopt;
    } else if (content.contains('\0')) {
        return std::nullopt;
    } else {
        rtf::readPlainCp1250(content, cursor);
    }
    return rtf::toPlainText(document);
}

} // namespace search
