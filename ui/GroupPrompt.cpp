/*
 * Asks for a name. A taken name ends the command through WarnAndAbort; otherwise the group is
 * inserted.
 */
#include "ui/GroupPrompt.h"

#include "ui/mojeDialog.h"

bool AskAndCreateGroup(GroupKind kind)
{
    const QString name = AskForName(QStringLiteral("Nazwa grupy: "), QString());
    if (name.isEmpty())
        return false;
    if (GroupNameTaken(kind, name))
        WarnAndAbort(QStringLiteral("Grupa o tej nazwie już istnieje."));
    return InsertGroup(kind, name);
}
