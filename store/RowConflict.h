#pragma once
// Telling a failure caused by another client's hold on a row from any other
// failure of a statement.

#include "store/Failure.h"

// True when the statement failed because another client holds the row or
// has just changed it (a lock or update conflict, a deadlock, a lock wait
// that timed out). In a new transaction the statement sees that client's
// committed work, so it is worth trying again.
bool IsRowConflict(const StoreError &error);
