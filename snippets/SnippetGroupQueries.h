#pragma once
// Whether a snippet already belongs to a snippet group (its GIDG column).
// The read commits the shared transaction, also when it fails (shown; the
// command ends). The membership itself is changed by store/GroupRows.h.

#include <QString>

bool IsSnippetInGroup(const QString &snippetKey, const QString &groupKey);
