#pragma once
// Fitting the main window to the screen: the window keeps its designed place
// and size when it fits, shrinks to the screen when it is larger, and moves
// back onto the screen when it would stick out. On a screen of at least
// RoomyScreen it is at least RoomyWindow, so the library, the list and the
// document all have room; on a smaller screen it is never enlarged.

#include <QRect>
#include <QSize>

namespace Unit1 {

// Where the window designer put the main window (pixels at 96 dpi).
inline constexpr QRect DesignGeometry{2, 157, 1018, 506};

inline constexpr QSize RoomyScreen{1280, 800};
inline constexpr QSize RoomyWindow{1200, 720};

QRect FitWindowToScreen(const QRect &design, const QSize &screen);

} // namespace Unit1
