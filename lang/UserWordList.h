#pragma once
// The user's own spelling words: a UTF-8 text file, one word a line, kept in
// the program's data folder. Words are kept as the user added them; blank
// lines and surrounding blanks are ignored, so the file may be edited by hand.
//
// The file is the user's own: a link, FIFO, device or another user's file in
// its place (or in place of a folder above it) is refused at once, never
// waited on, read or written through. A file past UserWordListLimit is not
// read, nor added to, since adding rewrites it whole.

#include <QString>
#include <QStringList>

#include <functional>

// The largest list read: about 400,000 words, far past any list kept by
// hand, read and given to the dictionary in well under a second.
inline constexpr qint64 UserWordListLimit = 4 * 1024 * 1024;

struct UserWords {
    QStringList words;  // in the file's order, each once
    QString reason;     // why the file was not read (Polish, with its name); empty when it was or is missing
    bool cancelled = false;
};

// The words of the file; none when it is missing. `base` is the XDG folder
// above the file (the folders between are checked); empty: the file's own
// folder. `cancelled` is asked between parts of the file and of its words:
// true stops the reading, with what was read so far dropped.
UserWords ReadUserWords(const QString &fileName, const QString &base = {},
                        const std::function<bool()> &cancelled = {});

// Adds the word at the end of the file (making the file and its folders,
// private, when missing) unless the file holds it already. The file is
// replaced only once the new one is complete. Returns "" on success, else
// the Polish reason.
QString AddUserWord(const QString &fileName, const QString &word, const QString &base = {});
