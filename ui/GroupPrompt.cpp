#include "ui/GroupPrompt.h"

#include "store/Tables.h"
#include "ui/mojeDialog.h"

bool AskAndCreateGroup(GroupKind kind)
{
    QString name;
    AskForText(QStringLiteral("Nazwa grupy: "), QString(), NameLength, name);
    if (name.isEmpty())
        return false;
    if (GroupNameTaken(kind, name))
        WarnAndAbort(QStringLiteral("Grupa o tej nazwie już istnieje."));
    return InsertGroup(kind, name);
}
