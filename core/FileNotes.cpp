/*
 * Keeps one process-wide board; each note is logged first, then emitted from it.
 */
#include "core/FileNotes.h"

#include <QDebug>

namespace privatefiles {

NoteBoard &Notes()
{
    static NoteBoard board;
    return board;
}

void Note(const QString &text)
{
    qWarning().noquote() << text;
    emit Notes().noted(text);
}

} // namespace privatefiles
