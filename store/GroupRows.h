#pragma once
// The two group tables, snippet groups (KD_GRUPYWYC) and schema groups
// (KD_GRUPYSCHEM), have the same two columns and the same rules; these
// statements work on either, and on the group column of their members
// (snippets, schemas). Every change runs in a unit of work
// (store/UnitOfWork.h), committed at once, so other users see it and no row
// stays locked; a failure is shown and returns false, and nothing of that
// change is stored.

#include "store/KeyedEntry.h"

#include <QString>

enum class GroupKind { Snippets, Schemas };

// Every group of that kind (name, key), in the order the database returns
// them; keys without surrounding blanks. Commits the read; a failed read is
// shown and ends the command (SilentAbort).
KeyedEntries GroupEntries(GroupKind kind);

// Whether a group of that kind already has this name (the database's
// equality of texts). Commits the read. A failed read is shown and ends the
// command (SilentAbort).
bool GroupNameTaken(GroupKind kind, const QString &name);

// A new group with a new key and the name as given. False when the insert
// failed (shown).
bool InsertGroup(GroupKind kind, const QString &name);

// False when the update failed (shown).
bool RenameGroup(GroupKind kind, const QString &key, const QString &name);

// Detaches every member (their group becomes the empty text; none is
// deleted) and deletes the group's row, both or neither; false when it
// failed (shown).
bool DeleteGroup(GroupKind kind, const QString &key);

// The member (a snippet or a schema, by kind) leaves its former group, if
// any, and joins this one; an empty groupKey leaves it in none. False when
// the update failed (shown).
bool SetMemberGroup(GroupKind kind, const QString &memberKey, const QString &groupKey);

// Takes the member out of its group. False when the update failed (shown).
bool DetachMember(GroupKind kind, const QString &memberKey);
