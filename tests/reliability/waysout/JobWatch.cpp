#include "JobWatch.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace jobwatch {
namespace {

// Sends `signal` when its moment has come; returns the process it went to,
// or 0 while it has not been sent.
pid_t sendWhenDue(const Signal& signal, const runner::Job& job, const std::vector<pid_t>& live) {
  if (job.secondsSoFar() < signal.afterSeconds ||
      job.errSoFar().find(signal.once) == std::string::npos) {
    return 0;
  }
  if (signal.target == Target::Launcher) {
    kill(job.pid(), signal.number);
    return job.pid();
  }
  const int rank = signal.target == Target::RankZero ? 0 : 1;
  for (pid_t pid : live) {
    if (pid != job.pid() && runner::isRank(pid, rank)) {
      kill(pid, signal.number);
      return pid;
    }
  }
  return 0;
}

// The processes of the job that have not ended yet.
std::vector<pid_t> liveProcessesOf(const runner::Job& job) {
  std::vector<pid_t> live = job.otherProcesses();
  // The launcher counts from the start, before it has made its session.
  if (job.running()) {
    live.push_back(job.pid());
  }
  return live;
}

}  // namespace

Outcome watch(const std::vector<std::string>& command, double timeoutSeconds, const Signal& signal,
              const std::string& workingDirectory) {
  runner::Job job(command, workingDirectory);
  std::map<pid_t, bool> seen;  // pid -> still alive at the last look
  std::optional<double> firstEnd;
  std::optional<double> signalSent;
  pid_t signalled = 0;
  double signalledEnded = 0.0;
  bool timedOut = false;
  seen[job.pid()] = true;
  while (true) {
    const std::vector<pid_t> live = liveProcessesOf(job);
    for (auto& [pid, alive] : seen) {
      alive = false;
    }
    for (pid_t pid : live) {
      seen[pid] = true;
    }
    for (const auto& [pid, alive] : seen) {
      if (!alive && !firstEnd) {
        firstEnd = job.secondsSoFar();
      }
    }
    if (std::find(live.begin(), live.end(), signalled) != live.end()) {
      signalledEnded = job.secondsSoFar();
    }
    if (live.empty()) {
      break;
    }
    if (signal.number != 0 && signalled == 0) {
      signalled = sendWhenDue(signal, job, live);
      if (signalled != 0) {
        signalSent = signalledEnded = job.secondsSoFar();
      }
    }
    if (job.secondsSoFar() > timeoutSeconds) {
      timedOut = true;
      for (pid_t pid : live) {
        kill(pid, SIGKILL);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double lastEnd = job.secondsSoFar();
  Outcome outcome;
  static_cast<runner::Result&>(outcome) = job.finish(timeoutSeconds);
  outcome.timedOut = outcome.timedOut || timedOut;
  outcome.lingerSeconds = firstEnd ? lastEnd - *firstEnd : 0.0;
  outcome.processesSeen = static_cast<int>(seen.size());
  if (signalSent) {
    outcome.signalledEndedAfterSeconds = signalledEnded - *signalSent;
  }
  return outcome;
}

}  // namespace jobwatch
