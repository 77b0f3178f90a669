#pragma once
// How QCOMPARE prints keyed entries when they differ: "title | key".

#include "ui/KeyedEntry.h"

#include <QtTest>

inline char *toString(const KeyedEntry &entry)
{
    return QTest::toString(QString(entry.title + QStringLiteral(" | ") + entry.key));
}
