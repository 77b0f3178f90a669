#include "app/ProgramOptions.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace ProgramOptions {

void ScheduleScreenshot(QWidget &window)
{
    const QString file = qEnvironmentVariable("FOLIANTO_SCREENSHOT");
    if (file.isEmpty())
        return;
    // Give the window a moment to be mapped and painted first.
    QTimer::singleShot(1500, &window, [&window, file] {
        if (!window.grab().save(file))
            qWarning("screenshot: cannot write %s", qPrintable(file));
        window.close();
    });
}

} // namespace ProgramOptions
