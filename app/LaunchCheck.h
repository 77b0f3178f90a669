#pragma once
// The host starts the program with a launch token as parameter 1 and the
// user's identifier as parameter 2. A start without the right token is not a
// start by the host and is refused before anything else happens.

#include <QString>
#include <QStringList>

namespace LaunchCheck {

// The token the host and this program agree on: the host's setting
// "launchToken" (group "init"), this value when the setting is absent.
inline constexpr char DefaultLaunchToken[] = "3F9C27D04AE1865B7C0D2E94F16A58B3";
inline constexpr char LaunchTokenKey[] = "launchToken";

// Shown in the plain message box when the token is wrong or missing.
inline constexpr char RefusedText[] =
    "Vellumar uruchamia się wyłącznie z programu Tessaro (nieprawidłowy parametr uruchomienia).";

QString LaunchToken();

// True when parameter 1 of the command line (arguments[1]) is the token.
bool IsLaunchAllowed(const QStringList &arguments);

// Parameter 2, the host user's identifier; empty when missing.
QString UserIdFromArguments(const QStringList &arguments);

} // namespace LaunchCheck
