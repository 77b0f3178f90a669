#include "ui/GroupPrompt.h"

#include "ui/mojeDialog.h"

bool AskAndCreateGroup(GroupKind kind)
{
    QString name;
    AskForText(QStringLiteral("Nazwa grupy: "), QString(), 80, name);
    if (name.isEmpty())
        return false;
    if (GroupNameTaken(kind, name))
        WarnAndAbort(QStringLiteral("Grupa o tej nazwie już istnieje."));
    return InsertGroup(kind, name);
}
