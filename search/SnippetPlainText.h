#pragma once
// The text of a stored snippet as the search reads it: what the editor would
// show, as plain text, read by the program's own RTF reader. Runs on any
// thread (a document of its own, no widget). Pictures are not read.

#include <QByteArray>
#include <QString>

#include <optional>

namespace search {

// The plain text of a snippet's stored (unpacked) rich text; a snippet
// stored as plain CP1250 text reads as that text. Nothing when the bytes
// give no text the editor would show (binary bytes, RTF so damaged that
// nothing could be read).
std::optional<QString> SnippetPlainText(const QByteArray &content);

} // namespace search
