#include "editor/rtf/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>

namespace rtf {

QByteArray writeRtf(const QTextDocument &) { return {}; }
QByteArray writeRtf(const QTextCursor &) { return {}; }

} // namespace rtf
