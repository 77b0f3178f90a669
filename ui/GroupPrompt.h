#pragma once
// "Nowa" of both group menus: the name asked, a taken name refused, the
// group created.

#include "store/GroupRows.h"

// Asks "Nazwa grupy: " (at most 80 characters; one line, trimmed). An empty
// or blank answer or Cancel creates nothing; a name another group of that
// kind already has is refused with "Grupa o tej nazwie już istnieje." (the
// command ends); otherwise the group is created. True when it was created.
bool AskAndCreateGroup(GroupKind kind);
