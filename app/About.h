#pragma once
// Info > "O programie": the years and the program's name with the version
// compiled into the program file.

#include <QString>

namespace About {

inline constexpr char Years[] = "2005-2006";

// The version record of a program file as "a.b.c.d" (four 16-bit numbers),
// or empty when the file carries none. This program's file carries the
// project's version.
QString FileVersionText(const QString &fileName);

// The years, two line breaks, then "Norvex Vellumar   ver " and the version
// of the running program's file.
QString AboutText(const QString &years);

void ShowAboutBox(const QString &years);
void OProgramie1Click();

} // namespace About
