/*
 * Drives a development run that takes a picture of the main window. When the screenshot variable
 * names a file, one timer may first choose a schema in both selectors, and a later one grabs the
 * window, saves the picture and closes the window. With the window as context, both timers are
 * dropped if the window goes first.
 */
#include "app/ProgramOptions.h"

#include "snippets/SnippetListBox.h"
#include "ui/TNVXComboBox.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace ProgramOptions {

namespace {

// Chooses the entry with that title the way a click would: through the
// selector's own signal.
bool chooseByTitle(QWidget &window, const char *selector, const QString &title)
{
    auto *box = window.findChild<TNVXComboBox *>(QLatin1String(selector));
    if (!box)
        return false;
    // The first entry whose text equals the title exactly is chosen; no match returns false.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == title) {
            box->setCurrentIndex(i);
            emit box->selected(i);
            return true;
        }
    }
    return false;
}

void showSchema(QWidget &window, const QString &title)
{
    if (!chooseByTitle(window, "CBSchem", title) || !chooseByTitle(window, "CBWyc", title)) {
        qWarning("screenshot: no schema titled %s", qPrintable(title));
        return;
    }
    // Row 2 is the third schema row, chosen only when the list has more than two rows.
    if (auto *schemaList = window.findChild<QListWidget *>(QStringLiteral("LBSchem")); schemaList && schemaList->count() > 2)
        schemaList->setCurrentRow(2);
    if (auto *snippets = window.findChild<SnippetListBox *>(QStringLiteral("LBWyc")); snippets && snippets->count() > 0) {
        snippets->setCurrentRow(0);
        emit snippets->pressedOn();
    }
}

} // namespace

void ScheduleScreenshot(QWidget &window)
{
    const QString file = qEnvironmentVariable("FOLIANTO_SCREENSHOT");
    if (file.isEmpty())
        return;
    const QString schema = qEnvironmentVariable("FOLIANTO_SCREENSHOT_SCHEMA");
    if (!schema.isEmpty())
        QTimer::singleShot(500, &window, [&window, schema] { showSchema(window, schema); });
    // Give the window a moment to be mapped and painted first.
    QTimer::singleShot(1500, &window, [&window, file] {
        // The picture format follows the file's suffix; a failed write only gives a warning, and
        // the window closes anyway.
        if (!window.grab().save(file))
            qWarning("screenshot: cannot write %s", qPrintable(file));
        window.close();
    });
}

} // namespace ProgramOptions
