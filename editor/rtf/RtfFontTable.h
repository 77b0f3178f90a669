#pragma once
// The font table ({\fonttbl}): each font's name, charset and code page, by
// the number the text names it with, and the default font (\deff) that \plain
// goes back to.

#include "editor/rtf/RtfKeywords.h"
#include "editor/rtf/RtfTokenizer.h"

#include <QHash>
#include <QString>

namespace rtf {

struct FontInfo {
    QString name;
    int charset = -1;
    int codePage = 0; // 0: the document's
};

class FontTable {
public:
    // A control word and text inside the table; a ';' ends an entry's name.
    void word(Kw kw, const Token &token);
    void text(QStringView text);
    // Takes the name read so far into the entry (the entry's group ends).
    void finishEntry();

    // The entry being read, -1 before the first: its name is in its own
    // code page.
    int entry() const { return m_entry; }
    const FontInfo *find(int font) const
    {
        const auto it = m_fonts.constFind(font);
        return it == m_fonts.constEnd() ? nullptr : &*it;
    }

    int defaultFont() const { return m_default; }
    void setDefaultFont(int font) { m_default = font; }

private:
    QHash<int, FontInfo> m_fonts;
    int m_entry = -1;
    QString m_name;
    int m_default = -1;
};

} // namespace rtf
