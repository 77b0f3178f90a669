#pragma once
// Starting another program. It gets standard input, output and error and no
// other open file of this one. The database client library opens the
// database and the embedded engine's lock, init and monitor files without
// close-on-exec; a program that inherited them (a PDF viewer the desktop's
// opener started, which outlives this one) would keep the database locked
// against this program's next start for as long as it runs. So the child
// marks every descriptor above standard error close-on-exec before the
// program is run, whoever opened it.
//
// Every program this one starts goes through Start (scripts/check-layering.sh
// looks for other starts).

class QProcess;

namespace childprogram {

// Starts process, its program and arguments set, as QProcess::start does,
// with nothing of ours inherited past standard input, output and error. A
// program that cannot be started is reported as QProcess reports it.
void Start(QProcess &process);

} // namespace childprogram
