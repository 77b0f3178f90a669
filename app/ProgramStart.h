#pragma once
// What every program that runs the main window does first, before the
// window is made: names the application, makes its character set UTF-8,
// installs the dialogs' failure reporter, makes the user's data folders and
// shows Qt's own texts in Polish. (The language itself is chosen before the
// application object exists: Unit1::ChooseUiLanguage.) The program and the picture tool share it, so both start alike.

class QApplication;

namespace Unit1 {

void StartApplication(QApplication &app);

} // namespace Unit1
