#include "core/ChildProgram.h"

#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace childprogram {

namespace {

// What follows runs in the child between fork and exec, where only
// async-signal-safe calls belong: plain system calls, no allocation.

void closeOnExec(int fd) { ::fcntl(fd, F_SETFD, FD_CLOEXEC); }

// One call on Linux 5.11 and later; on an older kernel every number below
// the limit (1,024 on most desks).
void markAllButTheStandardOnes(int limit)
{
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    for (int fd = STDERR_FILENO + 1; fd < limit; ++fd)
        closeOnExec(fd);
}

int descriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (1 << 20))
        return 1 << 20;
    return int(limit.rlim_cur);
}

} // namespace

// The descriptors are marked close-on-exec rather than closed: the pipe on
// which QProcess hears that the exec failed is close-on-exec already and
// must stay open until the exec, so a program that cannot start is still
// reported as such.
void Start(QProcess &process)
{
    const int limit = descriptorLimit(); // read before the fork
    process.setChildProcessModifier([limit] { markAllButTheStandardOnes(limit); });
    process.start();
}

} // namespace childprogram
