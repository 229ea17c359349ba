/*
 * Starts a command in a forked child, captures its standard output and error in fresh temporary
 * files, and polls until it ends or overruns its time. The child leads a process group of its own,
 * so one signal reaches mpiexec and those of its descendants that stay in that group. Building an
 * mpiexec command may itself run a program, since the MPI flavour is read from the output of its
 * version query.
 */
#include "ProcessRunner.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "support/Fixtures.h"

namespace runner {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

[[noreturn]] void execInChild(const std::vector<std::string>& command, const std::string& out,
                              const std::string& err) {
  setpgid(0, 0);
  if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) {
    // _exit skips the exit handlers and stdio buffers that the child copied from the test process,
    // which would otherwise run or be flushed twice.
    _exit(127);
  }
  if (geteuid() == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  }
  std::vector<char*> args;
  for (const std::string& word : command) {
    args.push_back(const_cast<char*>(word.c_str()));
  }
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Physical cores this process may run on, as MPI counts slots.
int usableCores() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) {
    return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  }
  // Hardware threads of one core share the pair of package and core id, so the set counts them
  // once: 8 logical CPUs on 4 two-thread cores give 4.
  std::set<std::pair<std::string, std::string>> cores;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &cpus)) {
      continue;
    }
    const std::string topology = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    cores.insert({readFile(topology + "physical_package_id"), readFile(topology + "core_id")});
  }
  return static_cast<int>(cores.size());
}

bool isOpenMpi() {
  // The static makes the version query run once per process, on the first call.
  static const bool openMpi = [] {
    const Result version = run({"mpiexec", "--version"}, 30.0);
    return version.out.find("Open MPI") != std::string::npos ||
           version.out.find("OpenRTE") != std::string::npos;
  }();
  return openMpi;
}

}  // namespace

Result run(const std::vector<std::string>& command, double timeoutSeconds) {
  const std::string out = fixtures::freshTempPath("stdout");
  const std::string err = fixtures::freshTempPath("stderr");
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execInChild(command, out, err);
  }
  // Parent and child both set the group, so it exists whichever of them runs first and the kill
  // below finds it.
  setpgid(child, child);
  Result result;
  double killAt = timeoutSeconds;
  // With WNOHANG, waitid also returns 0 while the child is still running; si_pid staying 0 tells
  // the two cases apart.
  siginfo_t info{};
  // Waits without reaping, so that the group still exists when it is killed.
  while (waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    if (waited.count() > killAt) {
      // mpiexec gets a moment to take its ranks down before the group dies.
      kill(-child, result.timedOut ? SIGKILL : SIGTERM);
      result.timedOut = true;
      // With a timeout of 120 s, SIGTERM goes out just after 120 s and SIGKILL about 2 s later.
      killAt = waited.count() + 2.0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Whatever the program left behind in its group goes too.
  kill(-child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  result.out = readFile(out);
  result.err = readFile(err);
  return result;
}

std::vector<std::string> mpiexec(int processes, const std::vector<std::string>& program) {
  std::vector<std::string> command = {"mpiexec", "-n", std::to_string(processes)};
  if (isOpenMpi() && processes > usableCores()) {
    command.push_back("--oversubscribe");
  }
  command.insert(command.end(), program.begin(), program.end());
  return command;
}

// Counts without overlap, since the search resumes behind each match: "aa" occurs once in "aaa".
int occurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace runner
