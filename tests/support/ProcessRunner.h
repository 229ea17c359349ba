#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"

// Runs programs for the end-to-end tests: each in a session of its own (so
// that every process it starts, even one in a process group of its own as MPI
// ranks are, can be found), with its output captured, and whatever is left of
// the session killed when it ends or overruns.
namespace runner {

struct Result {
  int exitStatus = -1;  // -1 when the program did not exit normally
  bool timedOut = false;
  double seconds = 0.0;
  std::string out;
  std::string err;
  // Processes of the session still running (not zombies) a moment after the
  // program itself ended; they are killed afterwards.
  std::vector<pid_t> leftBehind;
};

// A program started in the background, in `workingDirectory` (this
// process's own when empty).
class Job {
 public:
  explicit Job(const std::vector<std::string>& command, const std::string& workingDirectory = "");
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  pid_t pid() const;
  // Whether the program itself has not ended yet. It is not reaped before
  // finish, so its number, which names the session, cannot be taken over.
  bool running() const;
  // The running processes of the job's session other than the program itself
  // (for mpiexec: its ranks).
  std::vector<pid_t> otherProcesses() const;
  // Standard output and standard error so far.
  std::string outSoFar() const;
  std::string errSoFar() const;
  double secondsSoFar() const;
  // Waits for the program to end, at most `timeoutSeconds` from the start.
  Result finish(double timeoutSeconds);

 private:
  pid_t pid_;
  std::string outPath_;
  std::string errPath_;
  double start_;
};

Result run(const std::vector<std::string>& command, double timeoutSeconds,
           const std::string& workingDirectory = "");

// `mpiexec -n processes program...`, with the flags this machine needs: Open
// MPI's root permission when running as root and --oversubscribe when there
// are fewer cores than processes.
std::vector<std::string> mpiexec(int processes, const std::vector<std::string>& program);

// Whether `pid` is rank `rank` of an MPI job (Open MPI tells each rank its
// number in the environment).
bool isRank(pid_t pid, int rank);

// Processor seconds (user and system) that the running process `pid` has
// used so far; -1 when there is no such process.
double processorSeconds(pid_t pid);

using fixtures::occurrences;
using fixtures::readFile;

}  // namespace runner
