#pragma once
// What the schema groups read: the groups for the chooser, the schemas of
// the selector (all, or one group's), and a schema's group. The reads commit
// the shared transaction, also when they fail; a failed read is shown and
// ends the command (SilentAbort). A schema's group is changed by
// store/GroupRows.h.

#include "ui/KeyedEntry.h"

// Every schema group (name, key), in the order the database returns them.
KeyedEntries SchemaGroupEntries();

// The schemas for the selector: all of them, or those of one group when
// groupKey is not empty.
KeyedEntries SchemaSelectorEntries(const QString &groupKey);

// The key of the schema's group; empty when it has none (an empty text or
// a single blank) or when the schema is gone.
QString GroupOfSchema(const QString &schemaKey);
