#pragma once

#include <string>
#include <vector>

// Runs programs for the end-to-end tests: each in a process group of its own,
// with its output captured, and the whole group killed when it overruns.
namespace runner {

struct Result {
  int exitStatus = -1;  // -1 when the program did not exit normally
  bool timedOut = false;
  double seconds = 0.0;
  std::string out;
  std::string err;
};

Result run(const std::vector<std::string>& command, double timeoutSeconds);

// `mpiexec -n processes program...`, with the flags this machine needs: Open
// MPI's root permission when running as root and --oversubscribe when there
// are fewer cores than processes.
std::vector<std::string> mpiexec(int processes, const std::vector<std::string>& program);

// Number of times `needle` occurs in `text`.
int occurrences(const std::string& text, const std::string& needle);

}  // namespace runner
