#pragma once
// The main window's own font ("MS Sans Serif", 11 pixels high; fontconfig
// substitutes a metric-compatible face), in which its lists draw entries.

#include <QFont>

inline QFont WindowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}
