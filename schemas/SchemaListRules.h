#pragma once
// How the schema list (LBSchem) changes under keys, drops and "insert all".
// Pure functions over the list's entries and its selected row, so every rule
// can be checked without a window; the list box applies the outcome.

#include "ui/KeyedEntry.h"

namespace SchemaListRules {

// The list as the rules see it: its entries in document order and the
// selected row (-1 when none).
struct ListState {
    KeyedEntries entries;
    int selected = -1;
    bool operator==(const ListState &) const = default;
};

enum class ListKey { Up, Down, Delete, Other };

struct KeyOutcome {
    bool consumed = false;      // the list must not see the key
    bool compose = false;       // the list changed: rebuild the document
    bool showRangeFirst = false; // show the selected entry's range, then let the list move
};

// Ctrl+Up / Ctrl+Down move the selected entry one step (it stays selected);
// Delete (with or without Ctrl) removes it without asking; a plain arrow, or
// a Ctrl+arrow that cannot move, shows the range of the entry selected before
// the list moves its selection. Anything else does nothing.
KeyOutcome applyKey(ListState &state, ListKey key, bool ctrl);

// Where a drop lands: the row under the mouse, or the end of the list when
// the point is below the last entry (rowUnderMouse < 0).
int dropTarget(int rowUnderMouse, int count);

// A snippet from the snippet list inserted at target and selected. False
// (nothing changes) when no snippet entry was given.
bool dropSnippet(ListState &state, int target, const KeyedEntry &snippetEntry);

// The selected entry moved to target: a copy is inserted there and the
// original removed, so the entry lands just above the row that was under the
// mouse. False when nothing is selected (nothing to move and nothing to
// compose); true otherwise, also when the entry stays where it was.
bool moveSelected(ListState &state, int target);

// Appends every snippet entry the list does not hold yet (same title and
// key), in the given order. False when there is nothing to insert from (no
// composition needed).
bool appendAll(ListState &state, const KeyedEntries &snippetEntries);

} // namespace SchemaListRules
