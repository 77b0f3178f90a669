#include "app/LaunchCheck.h"

#include "store/ConnectionSettings.h"

#include <QSettings>

namespace LaunchCheck {

QString LaunchToken()
{
    // Read before the start is known to be the host's: nothing may be created.
    const auto settings = ReadHostSettings();
    const QVariant value = settings->value(QLatin1String(LaunchTokenKey));
    if (value.isValid() && value.canConvert<QString>() && !value.toString().isEmpty())
        return value.toString();
    return QLatin1String(DefaultLaunchToken);
}

bool IsLaunchAllowed(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments.at(1) == LaunchToken();
}

QString UserIdFromArguments(const QStringList &arguments)
{
    return arguments.size() > 2 ? arguments.at(2) : QString();
}

} // namespace LaunchCheck
