#include "app/ProgramStart.h"

#include "app/PolishLocale.h"
#include "app/QtTranslations.h"
#include "app/mojeInstal.h"
#include "ui/DialogResponder.h"

#include <QApplication>

namespace Unit1 {

void StartApplication(QApplication &app)
{
    // The application title is what plain message boxes show in their title
    // bar. Set as the application name, not the display name, so that the
    // window manager shows the main window's caption unchanged.
    QCoreApplication::setApplicationName(QStringLiteral("Norvex   Vellumar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIANTO_VERSION_TEXT));
    UseUtf8CharacterSet();
    InstallDialogFailureReporter();
    mojeInstal::Start();
    InstallQtTranslations(app);
}

} // namespace Unit1
