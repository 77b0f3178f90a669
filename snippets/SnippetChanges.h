#pragma once
// What the snippet commands write to and look up in the database. Lookups
// commit the shared transaction before they return; a failed lookup is shown
// and ends the command (SilentAbort).

#include "ui/KeyedEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Stores a new snippet (a new key ending in "DW", the title cut to 80
// characters and trimmed, filed under selectorKey, in no group) and returns
// its entry. Whatever fails on the way (a title the code page cannot hold,
// the connection) is rolled back and thrown as StoreError for the caller to
// show; nothing is stored then.
KeyedEntry InsertSnippet(const QString &name, const QString &selectorKey, const QByteArray &rtf);

// The snippets whose title contains the fragment, ignoring letter case; the
// fragment's "%", "_" and quotes are plain characters. A fragment with a
// character the code page cannot hold finds nothing.
KeyedEntries SnippetsWithTitleLike(const QString &fragment);

// The key of the schema a snippet was filed under when it was made; empty
// when the snippet is gone.
QString SchemaKeyOfSnippet(const QString &snippetKey);

// The keys of the snippets filed under a selector entry.
QStringList SnippetKeysOfList(const QString &selectorKey);
