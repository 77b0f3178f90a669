#pragma once
// What the program remembers between runs, in its own settings
// (mojeInstal::OpenProgramSettings), one pair of calls per setting.

namespace ProgramSettings {

// "Dokument" > "Sprawdzaj pisownię": on unless the user switched it off.
bool SpellingChecked();
void SetSpellingChecked(bool checked);

} // namespace ProgramSettings
