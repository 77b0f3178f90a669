#pragma once
// A snippet's membership of a snippet group (its GIDG column). The read
// commits the shared transaction, also when it fails (shown; the command
// ends); the writes run in a transaction of their own and return false when
// they failed (shown).

#include <QString>

bool IsSnippetInGroup(const QString &snippetKey, const QString &groupKey);
// The snippet leaves its former group, if any, and joins this one.
bool SetSnippetGroup(const QString &snippetKey, const QString &groupKey);
bool DetachSnippetFromGroup(const QString &snippetKey);
