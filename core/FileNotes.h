#pragma once
// Where the program's own files tell the window why one of them cannot be
// used (a link or a FIFO where the file should be, a full disk, a locked
// cache): the rooms below the window note it here, from any thread, and the
// window shows the last note in its status bar. Every note is also logged.

#include <QObject>
#include <QString>

namespace privatefiles {

class NoteBoard : public QObject {
    Q_OBJECT
signals:
    // Delivered in the receiver's thread (queued when noted elsewhere).
    void noted(const QString &text);
};

NoteBoard &Notes();

// Logs the text and tells the board.
void Note(const QString &text);

} // namespace privatefiles
