#pragma once
// Code pages of RTF text: which one a font charset or \ansicpg names, and
// decoding bytes in it. Single-byte pages decode through a 256-entry table
// built once from Qt's converters; double-byte pages go through the converter
// itself, so a lead byte and its trail byte must be decoded together.

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace rtf {

constexpr int DefaultCodePage = 1252;
constexpr int SymbolCodePage = 42; // the Symbol font's own encoding

// The code page a font's \fcharset stands for; 0 when the charset means
// "the document's code page" (default, OEM) or is unknown. ANSI (0) is 1252.
int codePageForCharset(int charset);

// True when the code page can be decoded here.
bool isKnownCodePage(int codePage);

class TextDecoder {
public:
    TextDecoder();
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // Appends the bytes decoded in the code page (unknown pages read as 1252).
    void decode(int codePage, QByteArrayView bytes, QString &out);

private:
    struct Page;
    Page *page(int codePage);
    void decodeDoubleByte(Page &p, QByteArrayView bytes, QString &out);

    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

} // namespace rtf
