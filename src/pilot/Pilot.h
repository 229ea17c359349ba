#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/Options.h"
#include "pilot/PilotInput.h"

// Creates this process's two bound objects (lower-bound one first) as the
// run's options say, points g_lbndComp and g_ubndComp at them and announces
// them on the console. The pilot deletes both at shutdown.
using BoundObjectsFactory = std::function<void(const Options& options)>;

// What one pilot run solves and how.
struct PilotRun {
  std::string instance = kPilotInstanceFile;
  std::string prefix;  // empty: no result file
  // How the instance is read, the limit, the seed, the node rules and the
  // bounds' settings.
  Options options;
};

// The pilot's answer to its command line (argv as main has it) and the
// environment: no words, the fixed instance as always; an instance and a
// prefix with its options; --help; or a usage error. Every rank parses the
// same words, rank 0 alone prints the help or the error. Started without
// an MPI launcher, it answers by itself or replaces itself by mpiexec
// running the same words on -n N processes (default: one per usable core).
int runPilotProgram(int argc, char** argv, const BoundObjectsFactory& createBoundObjects);

// One process of a pilot run: start-up, its role by rank (0 brokers idle
// workers and collects the best stable set, every other rank works off a
// queue of its own), shutdown. Past the time limit, or once SIGTERM or
// SIGINT has reached it, a worker evaluates no further node; the master's
// report then holds the best stable set found, and the result file (written
// by rank 0 when there is a prefix) says TIME_LIMIT, or INTERRUPTED after a
// signal, with the largest bound left; the master prints the solver's
// report of that end (the optimal report only for a proven optimum) and the
// one-line result on standard error. Returns the process's exit status: 0
// after an orderly run (in the master: only for a proven optimum),
// kExitLimitReached in the master at the time limit, 128 + the signal's
// number in a process a signal reached (in the master also when the signal
// reached the workers alone), 1 when the instance file is missing or
// malformed, the job has a single process, or the prefix cannot be written,
// holds the instance or is locked by another run (refused before any rank
// reads the instance); MPI is finalised on every path.
int runPilot(const PilotRun& run, const BoundObjectsFactory& createBoundObjects);
