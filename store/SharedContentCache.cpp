// The content cache of the shared connection's database: found by the
// database's identity, checked once per connection.

#include "store/ContentCache.h"

#include "store/DatabaseIdentity.h"
#include "store/FbSession.h"
#include "store/ServerProbe.h"
#include "store/StoreLimits.h"
#include "store/Tables.h"
#include "store/mojeDB.h"

#include <QFileInfo>

#include <memory>

namespace {

struct Shared {
    std::unique_ptr<ContentCache> cache;
    quint64 serial = 0; // the connection it was checked on; 0 never
};

Shared &shared()
{
    static Shared s;
    return s;
}

// On the shared connection; committed unless a unit of work is open.
qint64 currentTransaction()
{
    Query q;
    q.setSql(QString::fromLatin1(Sql::CurrentTransaction));
    q.open();
    const qint64 number = q.recordCount() > 0 ? q.field(0).value().toLongLong() : 0;
    CommitIfActive();
    return number;
}

} // namespace

bool ContentCacheServes(const QByteArray &databaseName, qint64 boundBytes)
{
    // A local file is read as fast as any copy of it.
    return boundBytes > 0 && fb::ServerOf(databaseName).has_value();
}

ContentCache *SharedContentCache()
{
    Shared &s = shared();
    fb::Session &session = fb::Session::instance();
    if (s.serial != 0 && s.serial == session.connectionSerial() && session.isConnected())
        return s.cache.get();
    const qint64 bound = CurrentStoreLimits().contentCacheBytes;
    if (!ContentCacheServes(session.databaseName(), bound)) {
        s.cache.reset();
        s.serial = session.connectionSerial();
        return nullptr;
    }
    QString folder;
    qint64 transaction = 0;
    try {
        folder = ContentCache::folderFor(DatabaseIdentity());
        transaction = currentTransaction();
    } catch (const StoreError &) {
        // Asked again by the next composition; this one reads everything.
        s.cache.reset();
        s.serial = 0;
        return nullptr;
    }
    s.serial = session.connectionSerial();
    if (!s.cache || QFileInfo(s.cache->fileName()).path() != folder || s.cache->boundBytes() != bound)
        s.cache = std::make_unique<ContentCache>(folder, bound, ContentCache::baseFolder());
    if (!s.cache->isOpen()) {
        s.cache.reset();
        return nullptr;
    }
    s.cache->checkAgainst(transaction);
    return s.cache.get();
}

void CloseSharedContentCache()
{
    shared().cache.reset();
    shared().serial = 0;
}
