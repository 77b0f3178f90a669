#include "store/DatabaseIdentity.h"

#include "store/FbQuery.h"
#include "store/FbSession.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

QString readIdentity(fb::Session &on)
{
    // On the shared connection a transaction that reads left open is joined
    // and left open, as any read leaves it; one begun here ends here.
    const bool joined = on.isShared() && IsTransactionActive();
    Query q(on);
    q.setSql(QString::fromLatin1(Sql::DatabaseIdentity));
    q.open();
    QByteArray seed;
    if (q.recordCount() > 0) {
        seed = q.field(0).value().toDateTime().toString(Qt::ISODateWithMs).toUtf8() + '|'
               + q.field(1).bytes().trimmed();
    }
    if (!on.isShared())
        on.commit();
    else if (!joined)
        CommitIfActive();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex());
}

} // namespace

QString DatabaseIdentity(fb::Session *session)
{
    fb::Session &on = session ? *session : fb::Session::instance();
    if (!on.isShared())
        return readIdentity(on);
    // Recovery, the fields' values, the content cache and the search all
    // ask; one read per connection of the shared session (used from the
    // window's thread only) answers them all.
    static quint64 readOn = 0;
    static QString identity;
    if (readOn != on.connectionSerial() || identity.isEmpty()) {
        identity = readIdentity(on);
        readOn = on.connectionSerial();
    }
    return identity;
}
