/*
 * Reads and writes the spell-check switch in the program's own settings store, with one key per
 * setting.
 */
#include "app/ProgramSettings.h"

#include "app/mojeInstal.h"

#include <QSettings>

namespace ProgramSettings {

namespace {
constexpr char SpellingKey[] = "editor/spellingChecked";
}

// A missing key yields true, so spell checking is on until the user turns it off.
bool SpellingChecked() { return mojeInstal::OpenProgramSettings()->value(QLatin1String(SpellingKey), true).toBool(); }

void SetSpellingChecked(bool checked)
{
    mojeInstal::OpenProgramSettings()->setValue(QLatin1String(SpellingKey), checked);
}

} // namespace ProgramSettings
