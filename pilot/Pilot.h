#pragma once

#include <functional>

// Creates this process's two bound objects (lower-bound one first), points
// g_lbndComp and g_ubndComp at them and announces them on the console. The
// pilot deletes both at shutdown.
using BoundObjectsFactory = std::function<void()>;

// One process of a pilot run: start-up, its role by rank (0 brokers idle
// workers and collects the best stable set, every other rank works off a
// queue of its own), shutdown. Returns the process's exit status: 0 after an
// orderly run, 1 when the instance file is missing or malformed or the job
// has a single process; MPI is finalised on every path.
int runPilot(const BoundObjectsFactory& createBoundObjects);
