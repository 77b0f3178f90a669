#include "store/FbClient.h"

#include "store/Cp1250.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace fb {

void prepareLockFolder()
{
    if (std::getenv("FIREBIRD_LOCK"))
        return;
    if (::access("/tmp/firebird", W_OK | X_OK) == 0)
        return;
    // The system folder belongs to the firebird group; an ordinary user gets
    // "operating system directive access failed" there. The embedded engine
    // only needs a folder that every process on the same file shares, and on
    // a desk that is one user's processes.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/folianto-") + QString::number(::getuid());
    const QString folder = base + QStringLiteral("/firebird");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 0);
}

Firebird::IMaster *master()
{
    static Firebird::IMaster *const m = [] {
        prepareLockFolder();
        return Firebird::fb_get_master_interface();
    }();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *const u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *provider()
{
    // The dispatcher routes a local path to the embedded engine and
    // "host:path" to a server.
    static Firebird::IProvider *const p = master()->getDispatcher();
    return p;
}

StoreError toStoreError(const Firebird::IStatus *status)
{
    auto *st = const_cast<Firebird::IStatus *>(status);
    char buffer[2048];
    const unsigned length = util()->formatStatus(buffer, sizeof buffer, st);
    // The client's messages are ASCII; names and values quoted in them are
    // the database's own bytes, which are CP1250 here.
    const QString text = fromCp1250(QByteArray(buffer, int(qstrnlen(buffer, length))));
    const ISC_STATUS *errors = st->getErrors();
    int code = 0;
    if (errors && errors[0] == isc_arg_gds)
        code = int(errors[1]);
    return StoreError(text.trimmed(), code);
}

bool isConnectionLost(int code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

QByteArray buildDpb(const Credentials &credentials, bool creating)
{
    return call([&] {
        Status status;
        Ref<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        if (!credentials.userName.isEmpty())
            dpb->insertString(&status, isc_dpb_user_name, credentials.userName.constData());
        if (!credentials.password.isEmpty())
            dpb->insertString(&status, isc_dpb_password, credentials.password.constData());
        if (creating) {
            dpb->insertInt(&status, isc_dpb_page_size, 8192);
            dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        }
        return QByteArray(reinterpret_cast<const char *>(dpb->getBuffer(&status)),
                          int(dpb->getBufferLength(&status)));
    });
}

} // namespace fb
