#pragma once
// How QCOMPARE prints keyed entries when they differ ("title | key"), and
// short lists of entries for tests.

#include "ui/KeyedEntry.h"

#include <QtTest>

inline char *toString(const KeyedEntry &entry)
{
    return QTest::toString(QString(entry.title + QStringLiteral(" | ") + entry.key));
}

// One entry per letter of text: titled by the letter, keyed by its upper case.
inline KeyedEntries LetterEntries(const char *text)
{
    KeyedEntries out;
    for (const char *c = text; *c; ++c)
        out << KeyedEntry{QString(QLatin1Char(*c)), QString(QLatin1Char(*c)).toUpper()};
    return out;
}
