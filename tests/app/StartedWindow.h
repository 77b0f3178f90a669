#pragma once
// The main window started as the host starts it, for tests that go through
// its menus: the host settings name the test's database, every dialog is
// answered from a script, and host messages go to a channel on no bus, so
// that no listener of another test running beside this one hears them.

#include "app/LaunchCheck.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "app/mojeInstal.h"
#include "store/ConnectionSettings.h"
#include "ui/DialogResponder.h"
#include "ui/ScriptedResponder.h"

#include <QDBusConnection>
#include <QSettings>

#include <memory>

class StartedWindow {
public:
    StartedWindow(const QString &databasePath, const QString &user)
    {
        mojeInstal::OpenHostSettings()->setValue(QLatin1String(ConnectionSettingsKeys::ServerName), databasePath);
        form = std::make_unique<TForm1>(QStringList{QStringLiteral("folianto"), LaunchCheck::LaunchToken(), user},
                                        &channel);
        started = form->FormCreate();
    }

    // Declared in the order they are needed: the window goes first.
    ScriptedResponder dialogs;
    ScopedDialogResponder useDialogs{&dialogs};
    messTes::HostChannel channel{QDBusConnection(QStringLiteral("no-bus"))};
    std::unique_ptr<TForm1> form;
    TForm1::StartResult started = TForm1::StartResult::Ended;
};
