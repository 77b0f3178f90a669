/*
 * Reads the {\colortbl} group: \red, \green and \blue collect an entry's components, and each ';'
 * appends the entry and resets them for the next one.
 */
#include "editor/rtf/RtfColorTable.h"

namespace rtf {

namespace {
constexpr qsizetype MaxColors = 4096;
}

void ColorTable::word(Kw kw, int param)
{
    // Components are clamped to 0–255.
    const int v = qBound(0, param, 255);
    if (kw == Kw::Red)
        m_red = v;
    else if (kw == Kw::Green)
        m_green = v;
    else if (kw == Kw::Blue)
        m_blue = v;
    m_set = true;
}

void ColorTable::text(QStringView text)
{
    for (const QChar c : text) {
        if (c != u';')
            continue;
        // Past 4096 entries further ones are dropped, but the components still reset at each ';'.
        if (m_colors.size() < MaxColors)
            m_colors.append(m_set ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_set = false;
    }
}

} // namespace rtf
