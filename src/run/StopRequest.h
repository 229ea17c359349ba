#pragma once

// Whether this process has been asked to stop (by SIGTERM or SIGINT, which
// the program's handler records here). The master's loops look at it, and so
// does the bound code between the steps of its first rounding, which then
// ends with the stable set it has.

// Records `signal`; safe to call from a signal handler.
void requestStop(int signal);

// The signal that asked for a stop, or 0 while none has.
int stopSignal();
