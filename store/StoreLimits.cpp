#include "store/StoreLimits.h"

#include "store/IdleCommit.h"

namespace {
StoreLimits g_limits;
}

const StoreLimits &CurrentStoreLimits() { return g_limits; }

void SetStoreLimits(const StoreLimits &limits)
{
    g_limits = limits;
    // A running count starts again with the new period.
    IdleCommit::NoteUserActivity();
}
