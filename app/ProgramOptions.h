#pragma once
// Options for development runs, read from the environment:
//   FOLIANTO_SCREENSHOT=file.png  the main window saves a picture of itself
//                                 once it has been shown, then closes normally.
//   FOLIANTO_SCREENSHOT_SCHEMA=title
//                                 before the picture, the schema of that title
//                                 is chosen in both selectors, its third
//                                 snippet selected and the first listed
//                                 snippet previewed, as a user would.

class QWidget;

namespace ProgramOptions {

void ScheduleScreenshot(QWidget &window);

} // namespace ProgramOptions
