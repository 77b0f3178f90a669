#include "app/WindowFit.h"

namespace Unit1 {

namespace {
// One axis: shrink to the screen first, then pull the start back so the far
// edge is on the screen.
void fitAxis(int screen, int &start, int &extent)
{
    if (screen >= start + extent)
        return;
    if (screen < extent)
        extent = screen;
    if (screen < start + extent)
        start = screen - extent;
}
} // namespace

QRect FitWindowToScreen(const QRect &design, const QSize &screen)
{
    QSize size = design.size();
    if (screen.width() >= RoomyScreen.width() && screen.height() >= RoomyScreen.height())
        size = size.expandedTo(RoomyWindow);
    int left = design.left(), width = size.width();
    int top = design.top(), height = size.height();
    fitAxis(screen.width(), left, width);
    fitAxis(screen.height(), top, height);
    return QRect(left, top, width, height);
}

} // namespace Unit1
