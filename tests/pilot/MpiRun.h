#pragma once

#include <string>

// Runs a program under mpiexec and collects what it printed.
namespace mpirun {

struct Result {
  int exitStatus = -1;  // mpiexec's exit status; -1 when it did not exit normally
  bool timedOut = false;
  std::string output;  // standard output of every rank
  std::string errors;  // standard error of every rank
};

// Starts `mpiexec --oversubscribe -n processes program` in `folder` (as root,
// with Open MPI's consent variables) in a process group of its own. After
// `timeoutSeconds` the whole group is killed and the result says so.
Result run(const std::string& program, int processes, const std::string& folder,
           int timeoutSeconds);

}  // namespace mpirun
