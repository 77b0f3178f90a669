#pragma once
// The user's own spelling words: a UTF-8 text file, one word a line, kept in
// the program's data folder. Words are kept as the user added them; blank
// lines and surrounding blanks are ignored, so the file may be edited by hand.

#include <QString>
#include <QStringList>

// The words of the file; none when it is missing or unreadable.
QStringList ReadUserWords(const QString &fileName);

// Adds the word at the end of the file (making the file and its folder when
// missing) unless the file holds it already. The file is replaced only once
// the new one is complete. Returns "" on success, else the Polish reason.
QString AddUserWord(const QString &fileName, const QString &word);
