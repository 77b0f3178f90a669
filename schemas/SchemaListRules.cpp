/*
 * Rules for how the schema list changes, working on a copied ListState so the list box applies
 * only the result. Each function either leaves the state as it was and reports nothing to do, or
 * changes entries and selected together so that the selection points at the moved or inserted
 * entry.
 */
#include "schemas/SchemaListRules.h"

#include <QSet>

namespace SchemaListRules {

KeyOutcome applyKey(ListState &state, ListKey key, bool ctrl)
{
    KeyOutcome out;
    const int s = state.selected;
    const int count = int(state.entries.size());
    const bool hasSelection = s >= 0 && s < count;

    // E.g. with 4 entries and row 2 selected, Ctrl+Up moves it to row 1 and selects row 1; at row
    // 0 it falls through to the range hint.
    if (ctrl && key == ListKey::Up && hasSelection && s > 0) {
        state.entries.move(s, s - 1);
        state.selected = s - 1;
        out.consumed = out.compose = true;
        return out;
    }
    if (ctrl && key == ListKey::Down && hasSelection && s < count - 1) {
        state.entries.move(s, s + 1);
        state.selected = s + 1;
        out.consumed = out.compose = true;
        return out;
    }
    if (key == ListKey::Delete && hasSelection) {
        state.entries.removeAt(s);
        // The row is gone and with it the selection.
        state.selected = -1;
        out.consumed = out.compose = true;
        return out;
    }
    if (key == ListKey::Up || key == ListKey::Down)
        out.showRangeFirst = true;
    return out;
}

int dropTarget(int rowUnderMouse, int count)
{
    // A row past count also maps to the end.
    return rowUnderMouse < 0 || rowUnderMouse > count ? count : rowUnderMouse;
}

bool dropSnippet(ListState &state, int target, const KeyedEntry &snippetEntry)
{
    if (snippetEntry.isEmpty())
        return false;
    // Clamped, so a target past the end appends.
    target = qBound(0, target, int(state.entries.size()));
    state.entries.insert(target, snippetEntry);
    state.selected = target;
    return true;
}

bool moveSelected(ListState &state, int target)
{
    const int s = state.selected;
    const int count = int(state.entries.size());
    if (s < 0 || s >= count)
        return false;
    // E.g. entries a,b,c,d,e with b selected and target 4: b is inserted at 4 and removed from 1,
    // giving a,c,d,b,e with row 3 selected; a target of 2 leaves b where it was.
    const int t = qBound(0, target, count);
    if (t == s)
        return true;
    state.entries.insert(t, state.entries.at(s));
    if (t < s) {
        state.selected = t;
        // The insert above pushed the original down one row, hence s + 1.
        state.entries.removeAt(s + 1);
    } else {
        state.entries.removeAt(s);
        state.selected = t - 1;
    }
    return true;
}

bool appendAll(ListState &state, const KeyedEntries &snippetEntries)
{
    if (snippetEntries.isEmpty())
        return false;
    // Looked up, not searched: thousands against thousands took seconds.
    QSet<QPair<QString, QString>> held;
    held.reserve(state.entries.size() + snippetEntries.size());
    for (const KeyedEntry &entry : std::as_const(state.entries))
        held.insert({entry.title, entry.key});
    for (const KeyedEntry &entry : snippetEntries)
        if (!held.contains({entry.title, entry.key})) {
            // Recorded as it is appended, so an entry repeated in snippetEntries is added once.
            held.insert({entry.title, entry.key});
            state.entries.append(entry);
        }
    // True even when every entry was already held and nothing was appended.
    return true;
}

} // namespace SchemaListRules
