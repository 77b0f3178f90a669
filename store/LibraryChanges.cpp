/*
 * One shared instance holds a pending flag. Notes set it, a commit clears it and emits only when
 * it was set, and a rollback just clears it.
 */
#include "store/LibraryChanges.h"

LibraryChanges &LibraryChanges::instance()
{
    static LibraryChanges changes;
    return changes;
}

void LibraryChanges::noteSnippetsChanged() { instance().m_pending = true; }

void LibraryChanges::committed()
{
    LibraryChanges &self = instance();
    if (!self.m_pending)
        return;
    self.m_pending = false;
    emit self.snippetsChanged();
}

void LibraryChanges::rolledBack() { instance().m_pending = false; }
