#include "editor/rtf/RtfReader.h"

#include <QTextCursor>

namespace rtf {

bool looksLikeRtf(const QByteArray &data)
{
    return data.trimmed().startsWith("{\\rtf");
}

ReadResult readRtf(const QByteArray &, QTextCursor &)
{
    return {false, QStringLiteral("not implemented"), 0};
}

void readPlainCp1250(const QByteArray &, QTextCursor &) {}

} // namespace rtf
