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
};

// Who gets the signal: the launcher (as from a terminal, whose Ctrl-C reaches
// the foreground process only) or the job's rank 0 (as from a batch system
// or a person that signals the master).
enum class Target { Launcher, RankZero };

struct Signal {
  int number = 0;  // 0: none is sent
  Target target = Target::Launcher;
  // Sent once standard error holds this text (at once when empty).
  std::string once;
};

// Runs `command` in `workingDirectory` (this process's own when empty) until
// every process of its session has ended; after `timeoutSeconds` they are
// all killed and timedOut is set.
Outcome watch(const std::vector<std::string>& command, double timeoutSeconds,
              const Signal& signal = {}, const std::string& workingDirectory = "");

}  // namespace jobwatch
