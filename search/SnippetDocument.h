#pragma once
// One snippet as the index holds it: the terms (search/SearchWords.h) of the
// words of its title and text, without positions (phrases are checked on
// the kept text, search/SearchQuery.h). Every title word is also kept as a
// title term (prefix "S"), which lets a query weigh title hits more. The
// snippet's key is its unique term ("Q" + key); its record version and key
// sit in a value slot, so the index can be compared with the catalogue
// without reading documents; the document's data keeps the title, where the
// snippet is filed, and the text for phrases and excerpts.
//
// Xapian's headers must come before Qt's (Qt's "slots" is a word there): a
// source file includes this header, or <xapian.h>, first.

#include <xapian.h>

#include "search/IndexedSnippet.h"

namespace search {

class WordForms;

// Unique term of a snippet.
std::string KeyTerm(const QString &key);
// Prefix of the title terms.
inline constexpr char TitlePrefix[] = "S";
// The slot of "<record version>\t<key>".
inline constexpr Xapian::valueno VersionSlot = 0;

// The text kept for phrases and excerpts is cut here; the whole text is
// indexed, so a phrase past it in a larger snippet is not found.
inline constexpr qsizetype KeptTextLength = 100000;

Xapian::Document MakeDocument(const IndexedSnippet &snippet, WordForms &forms);
// What MakeDocument kept; the text as kept (possibly cut).
IndexedSnippet ReadDocument(const Xapian::Document &document);

// A value of VersionSlot split into its parts; false when it is not one.
bool ParseVersionValue(const std::string &value, QString &key, qint64 &version);

// Xapian terms are UTF-8 bytes.
inline std::string TermBytes(const QString &text) { return text.toStdString(); }

} // namespace search
