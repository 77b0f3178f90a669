#include "app/About.h"

#include "ui/mojeDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace {

// The version record compiled into the program file: a marker and the
// version, found by FileVersionText the way a version resource is found in a
// program file. The search text is taken from this array itself, so the
// marker stands in the file once.
[[gnu::used]] const char FileVersionRecord[] = "FOLIANTO-FILE-VERSION:" FOLIANTO_VERSION_TEXT;
constexpr qsizetype MarkerLength = sizeof("FOLIANTO-FILE-VERSION:") - 1;

// "a.b.c.d" with every number a 16-bit word, as version records hold them.
QString versionFrom(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().split('.');
    if (parts.size() != 4)
        return QString();
    QStringList numbers;
    for (const QByteArray &part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        if (!ok || part.size() > 5 || n > 0xFFFF)
            return QString();
        numbers << QString::number(n);
    }
    return numbers.join(u'.');
}

} // namespace

namespace About {

QString FileVersionText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return QString();
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return QString();
    const QByteArrayView data(mapped, file.size());
    const QByteArrayView marker(FileVersionRecord, MarkerLength);
    for (qsizetype at = data.indexOf(marker); at >= 0; at = data.indexOf(marker, at + 1)) {
        // The record runs to its terminating NUL.
        const QByteArrayView rest = data.sliced(at + MarkerLength);
        const qsizetype end = rest.indexOf('\0');
        if (end < 0)
            break;
        const QString version = versionFrom(rest.first(end));
        if (!version.isEmpty())
            return version;
    }
    return QString();
}

QString AboutText(const QString &years)
{
    // The maker's and the program's names once each: the application title
    // ("Norvex   Vellumar") already begins with the maker's name.
    return years + QStringLiteral("\r\r") + QStringLiteral("Norvex Vellumar   ver ")
           + FileVersionText(QCoreApplication::applicationFilePath());
}

void ShowAboutBox(const QString &years) { ShowInformation(AboutText(years)); }

void OProgramie1Click() { ShowAboutBox(QLatin1String(Years)); }

} // namespace About
