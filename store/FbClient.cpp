#include "store/FbClient.h"

#include "core/PrivateFiles.h"
#include "store/Cp1250.h"
#include "store/FailureReasons.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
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
    // The runtime folder is the user's (Qt checks it); in the shared /tmp the
    // program's folder is checked too, since anyone could have made it first.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString folder = base + QStringLiteral("/firebird");
    if (base.isEmpty()) {
        base = QDir::tempPath();
        folder = base + QStringLiteral("/folianto-%1/firebird").arg(::getuid());
    }
    // The user's own (0700, no link, not another user's); otherwise the
    // engine keeps its default and the connection says why it failed.
    const QString refused = privatefiles::EnsureFolder(base, folder);
    if (!refused.isEmpty()) {
        qWarning("database lock folder not used: %s", qPrintable(refused));
        return;
    }
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 0);
}

namespace {

std::atomic<bool> programHandlesSignals{false};

// The client library catches SIGTERM and SIGINT itself and cuts every
// connection before the program's own handler has run its close sequence,
// which then fails to commit. While the program handles them, it declines.
int confirmShutdown(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal && programHandlesSignals.load() ? 1 : 0;
}

} // namespace

Firebird::IMaster *master()
{
    static Firebird::IMaster *const m = [] {
        prepareLockFolder();
        Firebird::IMaster *loaded = Firebird::fb_get_master_interface();
        ISC_STATUS_ARRAY status = {};
        fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
        return loaded;
    }();
    return m;
}

void setProgramHandlesSignals(bool handles) { programHandlesSignals.store(handles); }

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

    QList<int> codes;
    int osError = 0;
    QStringList arguments;
    for (const ISC_STATUS *v = st->getErrors(); v && *v != isc_arg_end;) {
        switch (v[0]) {
        case isc_arg_gds:
            codes << int(v[1]);
            break;
        case isc_arg_unix:
            osError = int(v[1]);
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
            if (v[1])
                arguments << QString::fromLocal8Bit(reinterpret_cast<const char *>(v[1]));
            break;
        case isc_arg_cstring:
            if (v[2])
                arguments << QString::fromLocal8Bit(reinterpret_cast<const char *>(v[2]), int(v[1]));
            v += 3;
            continue;
        default:
            break;
        }
        v += 2;
    }
    StoreError error(text.trimmed());
    error.setDetails(codes, osError, arguments);
    return error.withText(ExplainedText(error));
}

QByteArray buildDpb(const Credentials &credentials, const ConnectOptions &options)
{
    return call([&] {
        Status status;
        Ref<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        if (!credentials.userName.isEmpty())
            dpb->insertString(&status, isc_dpb_user_name, credentials.userName.constData());
        if (!credentials.password.isEmpty())
            dpb->insertString(&status, isc_dpb_password, credentials.password.constData());
        dpb->insertTag(&status, isc_dpb_utf8_filename);
        if (options.connectTimeoutSeconds > 0)
            dpb->insertInt(&status, isc_dpb_connect_timeout, options.connectTimeoutSeconds);
        if (options.creating) {
            dpb->insertInt(&status, isc_dpb_page_size, 8192);
            dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        }
        return QByteArray(reinterpret_cast<const char *>(dpb->getBuffer(&status)),
                          int(dpb->getBufferLength(&status)));
    });
}

} // namespace fb
