#pragma once
// The colour table ({\colortbl}): colours by the index the text names them
// with. Index 0 is the automatic colour, as is an entry without components.

#include "editor/rtf/RtfKeywords.h"

#include <QColor>
#include <QList>
#include <QStringView>

namespace rtf {

class ColorTable {
public:
    ColorTable() { m_colors.append(QColor()); } // until a colour table says otherwise

    // A {\colortbl} group begins: its entries replace the default one.
    void start() { m_colors.clear(); }
    // A control word and text inside the table; a ';' ends an entry.
    void word(Kw kw, int param);
    void text(QStringView text);

    // The colour at index, invalid for the automatic colour and for an index
    // the table does not hold.
    QColor at(int index) const { return index > 0 && index < m_colors.size() ? m_colors.at(index) : QColor(); }

private:
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_set = false; // a component was given for the entry being read
};

} // namespace rtf
