/*
 * Treats a StoreError as a row conflict by its engine error code alone.
 */
#include "store/RowConflict.h"

#include <ibase.h>

bool IsRowConflict(const StoreError &error)
{
    switch (error.code()) {
    case isc_deadlock:
    case isc_lock_conflict:
    case isc_update_conflict:
    case isc_lock_timeout:
        return true;
    default:
        return false;
    }
}
