#include "JobWatch.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "support/Fixtures.h"

namespace jobwatch {
namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

[[noreturn]] void execInNewSession(const std::vector<std::string>& command, const std::string& out,
                                   const std::string& err) {
  setsid();
  if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) {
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

// The live (not yet exited) processes of session `session`.
std::vector<pid_t> liveProcessesOf(pid_t session) {
  std::vector<pid_t> live;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) {
    return live;
  }
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) {
      continue;
    }
    // Fields after the command name, which may hold blanks and parentheses:
    // state, parent, group, session, ...
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    long group = 0;
    long sessionOf = 0;
    if (fields >> state >> parent >> group >> sessionOf && sessionOf == session && state != 'Z' &&
        state != 'X') {
      live.push_back(pid);
    }
  }
  closedir(proc);
  return live;
}

void signalAll(const std::vector<pid_t>& pids, int number) {
  for (pid_t pid : pids) {
    kill(pid, number);
  }
}

// Open MPI tells each rank its number in the environment.
bool isRankZero(pid_t pid) {
  const std::string environment = readFile("/proc/" + std::to_string(pid) + "/environ");
  return environment.find(std::string("OMPI_COMM_WORLD_RANK=0") + '\0') != std::string::npos;
}

// Sends `signal` when its moment has come; returns whether it has been sent.
bool sendWhenDue(const Signal& signal, pid_t launcher, const std::vector<pid_t>& live,
                 const std::string& errPath) {
  if (readFile(errPath).find(signal.once) == std::string::npos) {
    return false;
  }
  if (signal.target == Target::Launcher) {
    kill(launcher, signal.number);
    return true;
  }
  for (pid_t pid : live) {
    if (pid != launcher && isRankZero(pid)) {
      kill(pid, signal.number);
      return true;
    }
  }
  return false;
}

}  // namespace

Outcome watch(const std::vector<std::string>& command, double timeoutSeconds,
              const Signal& signal) {
  const std::string out = fixtures::freshTempPath("stdout");
  const std::string err = fixtures::freshTempPath("stderr");
  const Clock::time_point start = Clock::now();
  // Nothing buffered here may be written a second time by the child.
  std::fflush(nullptr);
  const pid_t launcher = fork();
  if (launcher == 0) {
    execInNewSession(command, out, err);
  }
  const auto elapsed = [start] {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  Outcome outcome;
  std::map<pid_t, bool> seen;  // pid -> still alive at the last look
  std::optional<double> firstEnd;
  std::optional<int> launcherStatus;
  bool signalled = signal.number == 0;
  // The launcher counts as part of the job from the start, before it has
  // called setsid.
  seen[launcher] = true;
  while (true) {
    int status = 0;
    if (!launcherStatus && waitpid(launcher, &status, WNOHANG) == launcher) {
      launcherStatus = status;
    }
    std::vector<pid_t> live = liveProcessesOf(launcher);
    if (!launcherStatus) {
      live.push_back(launcher);  // alive until reaped, whatever its session says yet
    }
    for (auto& [pid, alive] : seen) {
      alive = false;
    }
    for (pid_t pid : live) {
      seen[pid] = true;
    }
    for (const auto& [pid, alive] : seen) {
      if (!alive && !firstEnd) {
        firstEnd = elapsed();
      }
    }
    if (live.empty()) {
      break;
    }
    if (!signalled) {
      signalled = sendWhenDue(signal, launcher, live, err);
    }
    if (elapsed() > timeoutSeconds) {
      outcome.timedOut = true;
      signalAll(live, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double lastEnd = elapsed();
  outcome.lingerSeconds = firstEnd ? lastEnd - *firstEnd : 0.0;
  outcome.processesSeen = static_cast<int>(seen.size());
  if (launcherStatus && WIFEXITED(*launcherStatus)) {
    outcome.exitStatus = WEXITSTATUS(*launcherStatus);
  }
  outcome.out = readFile(out);
  outcome.err = readFile(err);
  return outcome;
}

}  // namespace jobwatch
