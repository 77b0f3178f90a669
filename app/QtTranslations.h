#pragma once
// Qt's own texts (file and print dialogs, the text fields' context menus,
// standard buttons) in Polish, like the rest of the program, whatever the
// desktop's language.

class QCoreApplication;

namespace Unit1 {

// Installs Qt's Polish translations from Qt's translations folder. A missing
// translation file is not an error: Qt's texts then stay in English.
// Returns whether they were installed.
bool InstallQtTranslations(QCoreApplication &app);

} // namespace Unit1
