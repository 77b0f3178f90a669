#pragma once
// Options for development runs, read from the environment:
//   FOLIANTO_SCREENSHOT=file.png  the main window saves a picture of itself
//                                 once it has been shown, then closes normally.

class QWidget;

namespace ProgramOptions {

void ScheduleScreenshot(QWidget &window);

} // namespace ProgramOptions
