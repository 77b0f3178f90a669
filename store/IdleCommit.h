#pragma once
// Commits the shared transaction once the program has had no user input for
// a while (CurrentStoreLimits().idleCommitSeconds), so that an idle desk
// never holds a transaction open on the server for hours. Runs on the
// user-interface thread's event loop; no threads. The application feeds it
// user input (an event filter outside store/, which knows no widget).

namespace IdleCommit {

// A key, a click or a wheel turn: the idle period starts again.
void NoteUserActivity();

// The shared transaction has started: the idle period starts, also when no
// input came first (the reads at start-up).
void TransactionStarted();

} // namespace IdleCommit
