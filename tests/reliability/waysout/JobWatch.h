#pragma once

#include <string>
#include <vector>

// Runs an MPI job and watches every process it consists of. Open MPI puts
// each rank into a process group of its own, so the job is told apart by its
// session: the launcher is started as the leader of a new session, and every
// process of that session (launcher and ranks, and anything they start)
// belongs to the job.
namespace jobwatch {

struct Outcome {
  int exitStatus = -1;  // of the launcher; -1 when it did not exit normally
  bool timedOut = false;
  std::string out;
  std::string err;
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

// Runs `command` until every process of its session has ended; after
// `timeoutSeconds` they are all killed and timedOut is set.
Outcome watch(const std::vector<std::string>& command, double timeoutSeconds,
              const Signal& signal = {});

}  // namespace jobwatch
