#pragma once
// Shows the data layer's busy pointer as the application's override cursor.

// Installs the hook; called by the program at start and by tests.
void InstallBusyPointerHook();
