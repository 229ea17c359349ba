#pragma once

#include "pilot/PilotProcess.h"

namespace pilot {

// A rank other than 0 of a pilot run: works off a queue of its own, from the
// root or a node handed over by another worker, asks the master for idle
// workers to share it with, and goes idle when it is empty, until the
// master's "FINISH", which it answers with its summary.
void runWorker(Process& p);

}  // namespace pilot
