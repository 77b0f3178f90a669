#pragma once
// A small file system of its own (tmpfs) over a test's folder: full after a
// few pages, or made read-only, for the cases root cannot make with modes.
// Mounting needs root and the right to mount (a container may refuse it);
// error() then says why and the test skips that case.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

class SmallMount {
public:
    // Mounts a tmpfs of `bytes` (rounded to pages by the kernel) over
    // `folder`, which is made when missing; 0700 and the caller's.
    SmallMount(const QString &folder, qint64 bytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            == 0)
            m_mounted = true;
        else
            m_error = QStringLiteral("no tmpfs can be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallMount()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallMount(const SmallMount &) = delete;
    SmallMount &operator=(const SmallMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

    // What is on it stays; nothing more can be written.
    bool makeReadOnly()
    {
        return m_mounted
               && ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
                      == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_error;
};
