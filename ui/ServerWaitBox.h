#pragma once
// The window's side of waiting for a database server (store/ServerWait.h):
// for a moment the window only keeps painting, input held back; then a
// modal box says "Czekam na odpowiedź serwera …" and offers "Przerwij",
// which ends the wait. The box goes through the dialog seam, so tests press
// it from a script.

#include "store/ServerWait.h"

class QDialog;

inline constexpr char ServerWaitText[] = "Czekam na odpowiedź serwera …";
inline constexpr char ServerWaitButton[] = "Przerwij";
// How long a call may take before the box comes up.
inline constexpr int ServerWaitBoxDelayMs = 1000;

// Installs the hook; called by the application at start and by tests.
void InstallServerWaitHook();

// The hook: waits the box's delay with input held back, then hands the wait
// to the dialog seam (DialogResponder::serverWait).
WaitEnd WaitForServer(ServerWait &wait);

// Keeps handling events (user input held back) until the call ends or its
// deadline passes: what a user does who never presses "Przerwij".
WaitEnd WaitPatiently(ServerWait &wait);

// The real box behind the seam, and the box alone for tests of it.
WaitEnd RunServerWaitBox(ServerWait &wait);
QDialog *CreateServerWaitBox(QWidget *parent = nullptr);
