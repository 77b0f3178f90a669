/*
 * Fills the font table from the reader's calls: \f opens an entry by number, \fcharset and \cpg
 * set its encoding, and text up to ';' becomes its name, which finishEntry moves into the entry.
 */
#include "editor/rtf/RtfFontTable.h"

#include "editor/rtf/RtfCodepages.h"

namespace rtf {

void FontTable::word(Kw kw, const Token &token)
{
    switch (kw) {
    case Kw::Font:
        // Finishing first stores the pending name in the previous entry; insert replaces any
        // earlier entry with the same number.
        finishEntry();
        m_entry = token.param;
        m_fonts.insert(m_entry, FontInfo());
        break;
    case Kw::FontCharset:
        if (m_fonts.contains(m_entry)) {
            FontInfo &f = m_fonts[m_entry];
            f.charset = qBound(0, token.param, 255);
            // A \cpg read before \fcharset keeps its code page; the charset fills it only while
            // none is set.
            if (!f.codePage)
                f.codePage = codePageForCharset(f.charset);
        }
        break;
    case Kw::FontCodePage:
        if (m_fonts.contains(m_entry) && token.param > 0 && isKnownCodePage(token.param))
            m_fonts[m_entry].codePage = token.param;
        break;
    default:
        break;
    }
}

void FontTable::text(QStringView text)
{
    for (const QChar c : text) {
        if (c == u';')
            finishEntry();
        else if (m_entry >= 0 && m_name.size() < 256)
            m_name += c;
    }
}

void FontTable::finishEntry()
{
    if (m_entry >= 0 && m_fonts.contains(m_entry)) {
        const QString name = m_name.trimmed();
        if (!name.isEmpty())
            m_fonts[m_entry].name = name;
    }
    m_name.clear();
}

} // namespace rtf
