#pragma once
// The program's help file, as the host keeps it: the Polish user guide
// (docs/podrecznik.md, compiled in) laid out on A4 pages as a PDF.

#include <QByteArray>

namespace demo {

QByteArray HelpPdf();

} // namespace demo
