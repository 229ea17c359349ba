#pragma once

#include "run/StopRequest.h"

// A clean stop on SIGTERM (what batch systems send before they end a job) and
// SIGINT (Ctrl-C), shared by both programs. The handlers only record the
// signal (stopSignal() tells which); each program looks at it where it can
// end in order. The solver's master notices it in its wait loop, in the
// instance reader and after the first rounding, writes what it has and ends
// the run, while its workers keep going until the master stops them, so
// nothing a worker holds is lost on the way. The pilot's workers treat it as
// their time limit.

// Installs the handlers for SIGTERM and SIGINT; system calls they interrupt
// are restarted. SIGXFSZ is ignored, so that a write beyond the file-size
// limit fails instead of ending the process.
void installStopSignalHandlers();

// Exit status of a run ended by `signal`, as shells report a process killed by
// it: 128 + the signal number (143 for SIGTERM, 130 for SIGINT).
int exitStatusAfterSignal(int signal);
