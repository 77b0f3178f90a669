#pragma once
// What a desk of bench_desks writes down, one line per fact, and what the
// bench reads back at the end. Fields are separated by tabs:
//
//   <ms since the epoch> try|ok text <snippet key> <text hash> <title>
//   <ms since the epoch> try|ok title <snippet key> <title>
//   <ms since the epoch> try|ok save <schema key> <fingerprint read> <fingerprint written>
//
// "try" is written after the change ran and before its commit: the commit
// may go through while the desk hears of a failure (the server killed
// between the two), so such a value may stand in the database too. "ok" is
// written once the commit returned: the database must hold it, unless a
// later change replaced it.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QString>
#include <QStringList>

inline QString LedgerHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

inline QString LedgerLine(bool committed, const QString &kind, const QStringList &fields)
{
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + u'\t'
           + (committed ? QStringLiteral("ok") : QStringLiteral("try")) + u'\t' + kind + u'\t'
           + fields.join(u'\t') + u'\n';
}

struct LedgerEntry {
    qint64 at = 0;
    bool committed = false;
    QString kind;
    QStringList fields;
};

inline bool ParseLedgerLine(const QString &line, LedgerEntry &entry)
{
    const QStringList parts = line.split(u'\t');
    if (parts.size() < 4)
        return false;
    entry.at = parts[0].toLongLong();
    entry.committed = parts[1] == QLatin1String("ok");
    entry.kind = parts[2];
    entry.fields = parts.mid(3);
    return true;
}
