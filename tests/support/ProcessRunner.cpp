/*
 * Starts a command by fork and exec as the leader of a new session, sends its two output streams
 * to temporary files and follows it by its pid, which is also the session number. A Job goes from
 * its constructor through polling to finish, where the leader is reaped last, after the rest of
 * the session has been looked for and killed. Facts about processes are read as text under /proc:
 * state, session and processor time from stat, the MPI rank from environ.
 */
#include "support/ProcessRunner.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "support/Fixtures.h"

namespace runner {

namespace {

[[noreturn]] void execInChild(const std::vector<std::string>& command, const std::string& out,
                              const std::string& err, const std::string& workingDirectory) {
  // A freshly forked child leads no process group, so this succeeds and makes its pid the number
  // of both session and group, which the kills of -pid_ in finish need.
  setsid();
  // Comes before chdir, so that a relative path would still name the file the parent reads.
  if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) {
    _exit(127);
  }
  if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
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
  // Hyperthreads of one core share the pair, so 8 logical processors on 4 cores give 4. Core
  // numbers can repeat between packages, hence the package in the key.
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

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ProcessState {
  pid_t pid;
  char state;
  pid_t session;
};

// The fields of /proc/<pid>/stat after the command name (which may hold
// blanks), from the third on; empty when there is no such process.
std::istringstream statFields(const std::filesystem::path& directory) {
  const std::string stat = readFile((directory / "stat").string());
  // The last parenthesis closes the name even when the name itself holds one: "7 (a) b) S 1 7 7"
  // leaves " S 1 7 7".
  const std::size_t close = stat.rfind(')');
  return std::istringstream(close == std::string::npos ? "" : stat.substr(close + 1));
}

bool readState(const std::filesystem::path& directory, ProcessState& process) {
  std::istringstream fields = statFields(directory);
  pid_t parent = 0;
  pid_t group = 0;
  process.pid = std::atoi(directory.filename().c_str());
  return static_cast<bool>(fields >> process.state >> parent >> group >> process.session);
}

// Live (not zombie) processes of `session` other than its leader.
std::vector<pid_t> liveMembersOf(pid_t session) {
  std::vector<pid_t> members;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    ProcessState process{};
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos ||
        !readState(entry.path(), process)) {
      continue;
    }
    const bool alive = process.state != 'Z' && process.state != 'X';
    if (process.session == session && process.pid != session && alive) {
      members.push_back(process.pid);
    }
  }
  return members;
}

// What is still running in the session a moment after its leader ended.
std::vector<pid_t> leftBehindIn(pid_t session) {
  const double until = now() + 2.0;
  std::vector<pid_t> members = liveMembersOf(session);
  while (!members.empty() && now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    members = liveMembersOf(session);
  }
  return members;
}

bool isOpenMpi() {
  // Asked of mpiexec at the first call and kept for the rest of the run. If mpiexec cannot be
  // started, the output is empty and the answer is false.
  static const bool openMpi = [] {
    const Result version = run({"mpiexec", "--version"}, 30.0);
    return version.out.find("Open MPI") != std::string::npos ||
           version.out.find("OpenRTE") != std::string::npos;
  }();
  return openMpi;
}

}  // namespace

Job::Job(const std::vector<std::string>& command, const std::string& workingDirectory)
    : outPath_(fixtures::freshTempPath("stdout")),
      errPath_(fixtures::freshTempPath("stderr")),
      start_(now()) {
  // Whatever is still buffered here would otherwise be written by the child
  // as well.
  std::cout.flush();
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) {
    throw std::system_error(errno, std::generic_category(), "fork");
  }
  if (pid_ == 0) {
    execInChild(command, outPath_, errPath_, workingDirectory);
  }
}

pid_t Job::pid() const { return pid_; }

bool Job::running() const {
  // Zeroed because waitid with WNOHANG reports a child that still runs by returning 0 with si_pid
  // 0. Once finish has reaped the child the call fails, which counts as ended.
  siginfo_t info{};
  // Looks without reaping, so that the session still has its leader when
  // what is left of it is looked for and killed.
  return waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

std::vector<pid_t> Job::otherProcesses() const { return liveMembersOf(pid_); }

std::string Job::outSoFar() const { return readFile(outPath_); }

std::string Job::errSoFar() const { return readFile(errPath_); }

double Job::secondsSoFar() const { return now() - start_; }

Result Job::finish(double timeoutSeconds) {
  Result result;
  // Time of the next signal, in seconds from the start: with a timeout of 60 the group gets
  // SIGTERM just after 60 and, if the leader still runs, SIGKILL just after 62.
  double killAt = timeoutSeconds;
  while (running()) {
    if (secondsSoFar() > killAt) {
      // mpiexec gets a moment to take its ranks down before the group dies.
      kill(-pid_, result.timedOut ? SIGKILL : SIGTERM);
      result.timedOut = true;
      killAt = secondsSoFar() + 2.0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.seconds = secondsSoFar();
  result.leftBehind = leftBehindIn(pid_);
  // One by one, since a member in a process group of its own is out of reach of the group kill
  // below.
  for (pid_t process : result.leftBehind) {
    kill(process, SIGKILL);
  }
  kill(-pid_, SIGKILL);
  int status = 0;
  // Reaped only now: until here the ended leader, as a zombie, kept its pid from being given to
  // another process.
  waitpid(pid_, &status, 0);
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  result.out = readFile(outPath_);
  result.err = readFile(errPath_);
  return result;
}

Result run(const std::vector<std::string>& command, double timeoutSeconds,
           const std::string& workingDirectory) {
  return Job(command, workingDirectory).finish(timeoutSeconds);
}

bool isRank(pid_t pid, int rank) {
  const std::string environment = readFile("/proc/" + std::to_string(pid) + "/environ");
  // Entries of environ end in a null character; matching it keeps rank 1 from also matching rank
  // 10.
  return environment.find("OMPI_COMM_WORLD_RANK=" + std::to_string(rank) + '\0') !=
         std::string::npos;
}

double processorSeconds(pid_t pid) {
  // Fields 14 and 15, in clock ticks.
  std::istringstream fields = statFields("/proc/" + std::to_string(pid));
  std::string skipped;
  // The stream starts at field 3, so eleven words go by before the user time. With no such process
  // the reads fail and the result is -1.
  for (int field = 3; field <= 13; ++field) {
    fields >> skipped;
  }
  long user = 0;
  long system = 0;
  if (!(fields >> user >> system)) {
    return -1.0;
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<std::string> mpiexec(int processes, const std::vector<std::string>& program) {
  std::vector<std::string> command = {"mpiexec", "-n", std::to_string(processes)};
  // The flag goes ahead of the program, since words after the program name are the program's own
  // arguments.
  if (isOpenMpi() && processes > usableCores()) {
    command.push_back("--oversubscribe");
  }
  command.insert(command.end(), program.begin(), program.end());
  return command;
}

}  // namespace runner
