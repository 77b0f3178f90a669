#pragma once
// Storing a new snippet: the insert of a whole record, with its own
// transaction handling.

#include "ui/KeyedEntry.h"

#include <QByteArray>
#include <QString>

// Stores a new snippet (a new key ending in "DW", the title cut to 80
// characters and trimmed, filed under selectorKey, in no group) and returns
// its entry. Whatever fails on the way (a title the code page cannot hold,
// the connection) is rolled back and thrown as StoreError for the caller to
// show; nothing is stored then.
KeyedEntry InsertSnippet(const QString &name, const QString &selectorKey, const QByteArray &rtf);
