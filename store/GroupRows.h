#pragma once
// The two group tables, snippet groups (KD_GRUPYWYC) and schema groups
// (KD_GRUPYSCHEM), have the same two columns and the same rules; these
// statements work on either. Changes run in a transaction of their own,
// committed at once: commit the shared transaction before calling them.

#include <QString>

enum class GroupKind { Snippets, Schemas };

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
// deleted), then deletes the group's row. A failed detach keeps the row, so
// no member is left naming a group that is gone; false when either failed
// (shown).
bool DeleteGroup(GroupKind kind, const QString &key);
