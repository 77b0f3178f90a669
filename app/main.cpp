// Program entry: the language, the application with its exception guard, the dialogs'
// failure reporter, the user's data folders, the main window and its
// start-up, the schema-group chooser, then the event loop.

#include "app/PolishLocale.h"
#include "app/ProgramStart.h"
#include "app/TerminationSignal.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "schemas/UnitGrupySchem.h"
#include "store/mojeDB.h"
#include "ui/FoliantoApplication.h"

#include <QDBusConnection>

int main(int argc, char **argv)
{
    Unit1::ChooseUiLanguage(); // read by the application object as it is made
    FoliantoApplication app(argc, argv);
    Unit1::StartApplication(app);

    messTes::HostChannel channel(QDBusConnection::sessionBus());
    TForm1 form(QCoreApplication::arguments(), &channel);
    // SIGTERM closes as the host's close does, so the program ends normally.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &form, &TForm1::Terminate);
    const TForm1::StartResult started = form.FormCreate();
    if (started == TForm1::StartResult::Ended) {
        ShutdownDatabase();
        return 1;
    }
    // The schema-group chooser is made once, hidden, and reused by every
    // command that picks a schema group.
    TFormGrupySchem FormGrupySchem(&form);
    form.setSchemaGroupChooser(&FormGrupySchem);

    form.show();
    const int code = app.exec();
    // The connection's release commits what is still open, also after the
    // host ended the program at once.
    ShutdownDatabase();
    return code;
}
