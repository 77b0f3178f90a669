#pragma once
// What the snippet library reads, by browsing mode. The reads themselves
// are the store's (store/SnippetRows.h, store/GroupRows.h, store/SchemaRows.h):
// every one commits the shared transaction before it returns, also when it
// fails; a failed read is shown and ends the command (SilentAbort).

#include "store/SnippetRows.h"

enum class BrowseMode { BySchema, ByGroup };

// The selector's entries for a mode: schemas (title, key) or snippet groups
// (name, key without surrounding blanks), in the order the database returns
// them.
KeyedEntries SelectorEntries(BrowseMode mode);

// The snippets filed under a schema (by schema) or attached to a group (by
// group).
KeyedEntries SnippetEntries(BrowseMode mode, const QString &selectorKey);
