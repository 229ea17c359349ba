#pragma once

#include <string>
#include <vector>

#include "support/ProcessRunner.h"

// Runs an MPI job and watches every process it consists of: the launcher and
// every process of the session the runner starts it in (its ranks, and
// anything they start), until the last of them has ended.
namespace jobwatch {

struct Outcome : runner::Result {
  int processesSeen = 0;  // distinct processes of the job that were observed
  // From the moment the first process of the job ended to the moment the
  // last one did.
  double lingerSeconds = 0.0;
  // From the moment the signal was sent to the moment the process that got
  // it ended; -1 when no signal was sent.
  double signalledEndedAfterSeconds = -1.0;
};

// Who gets the signal: the launcher (as from a terminal, whose Ctrl-C reaches
// the foreground process only), the job's rank 0 (as from a batch system or a
// person that signals the master) or its rank 1 (a worker, as the kernel's
// out-of-memory killer would).
enum class Target { Launcher, RankZero, RankOne };

struct Signal {
  int number = 0;  // 0: none is sent
  Target target = Target::Launcher;
  // Sent once standard error holds this text (at once when empty) and the
  // job has run for `afterSeconds`.
  std::string once;
  double afterSeconds = 0.0;
};

// Runs `command` in `workingDirectory` (this process's own when empty) until
// every process of its session has ended; after `timeoutSeconds` they are
// all killed and timedOut is set.
Outcome watch(const std::vector<std::string>& command, double timeoutSeconds,
              const Signal& signal = {}, const std::string& workingDirectory = "");

}  // namespace jobwatch
