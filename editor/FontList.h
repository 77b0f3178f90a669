#pragma once
// The toolbar's font list: the installed families, and the name of a
// family fontconfig stands in for (Times New Roman drawn with a metric-
// compatible font, say), which users expect to see as they named it.

#include <QString>
#include <QStringList>

class QComboBox;

namespace FontList {

// The installed families, each once (a family several foundries make is
// listed without the foundry), sorted without regard to case.
QStringList InstalledFamilies();

// True when text asked for in that family is drawn with that family or with
// a font that fontconfig names as its stand-in; false when it falls back to
// the general default font. Each name is asked of fontconfig once a run.
bool IsAvailable(const QString &family);

// Fills the list with the installed families; no entry selected.
void Fill(QComboBox *list);

// Selects the entry equal to name (ignoring case). A family fontconfig
// stands in for is added at its sorted place first; for any other name the
// list shows no entry. Selecting runs none of the list's commands.
void Show(QComboBox *list, const QString &name);

} // namespace FontList
