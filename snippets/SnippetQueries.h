#pragma once
// What the snippet library reads from the database. Every function commits
// the shared transaction before it returns, also when the read fails; a
// failed read is shown and ends the command (SilentAbort).

#include "ui/KeyedEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class BrowseMode { BySchema, ByGroup };

// The selector's entries for a mode: schemas (title, key) or snippet groups
// (name, key without surrounding blanks), in the order the database returns
// them.
KeyedEntries SelectorEntries(BrowseMode mode);

// The snippets filed under a schema (by schema) or attached to a group (by
// group).
KeyedEntries SnippetEntries(BrowseMode mode, const QString &selectorKey);

// A snippet's rich text; empty when the row is gone or holds none.
QByteArray SnippetText(const QString &snippetKey);

// The snippets whose title contains the fragment, ignoring letter case; the
// fragment's "%", "_" and quotes are plain characters. A fragment with a
// character the code page cannot hold finds nothing.
KeyedEntries SnippetsWithTitleLike(const QString &fragment);

// The key of the schema a snippet was filed under when it was made; empty
// when the snippet is gone.
QString SchemaKeyOfSnippet(const QString &snippetKey);

// The keys of the snippets filed under a selector entry.
QStringList SnippetKeysOfList(const QString &selectorKey);
