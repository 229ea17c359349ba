#include "pilot/PilotMaster.h"

#include <mpi.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "bnb/LowerBoundComputation.h"
#include "bnb/Pruning.h"
#include "bundle/BoundDecisions.h"
#include "graph/StableSetCheck.h"
#include "mpi/MessageWait.h"
#include "pilot/PilotProtocol.h"
#include "pilot/PilotTags.h"
#include "result/Reports.h"
#include "result/ResultJson.h"
#include "result/ResultLine.h"
#include "result/Version.h"
#include "run/ErrorLine.h"
#include "run/ExitStatus.h"
#include "run/ProcessState.h"
#include "run/StopSignal.h"

namespace pilot {

namespace {

using namespace pilot_protocol;

struct Broker {
  std::vector<int> busy;  // by rank; entry 0 unused
  int idle = 0;
  int maxBusy = 0;  // most workers busy at once
};

void answerRequest(Process& p, Broker& broker, int worker) {
  const int wanted = receiveInt(worker, kRequestCountTag);
  std::vector<int> granted;
  for (int r = 1; r < p.size && static_cast<int>(granted.size()) < wanted; ++r) {
    if (broker.busy[r] == 0) {
      broker.busy[r] = 1;
      granted.push_back(r);
    }
  }
  const int k = static_cast<int>(granted.size());
  broker.idle -= k;
  broker.maxBusy = std::max(broker.maxBusy, p.size - 1 - broker.idle);
  sendInts(&k, 1, worker, kAnswerCountTag);
  sendInts(&g_lowerBound, 1, worker, kAnswerIncumbentTag);
  sendInts(granted.data(), k, worker, kAnswerRanksTag);
  sendInts(p.x.data(), p.n, worker, kAnswerIncumbentVectorTag);
}

void collectResult(Process& p, int worker) {
  const int value = receiveInt(worker, kResultSizeTag);
  std::vector<int> vector(p.n);
  receiveInts(vector.data(), p.n, worker, kResultVectorTag);
  if (value <= g_lowerBound) return;
  // Checked against the input before it can be reported as the optimum.
  if (!isStableSetIndicator(p.G.edges, vector, value)) {
    writeErrorLine("Rejected a stable set of worker " + std::to_string(worker) +
                   " that is not a stable set of " + std::to_string(value) + " vertices");
    return;
  }
  g_lowerBound = value;
  p.x = vector;
}

// The first lower bound of the whole graph, checked against the input
// before it may prune or be reported; a set that fails starts the search
// from nothing.
void startLowerBound(Process& p) {
  g_lowerBound = 0;
  g_lbndComp->getLowerBound(&p.G, g_lowerBound, p.x.data());
  if (!isStableSetIndicator(p.G.edges, p.x, g_lowerBound)) {
    writeErrorLine("Rejected the start-up stable set that is not a stable set of " +
                   std::to_string(g_lowerBound) + " vertices");
    g_lowerBound = 0;
    p.x.assign(p.n, 0);
  }
}

void printOptimalReport(const Process& p) {
  std::cout << std::string(68, '=') << "\n"
            << "SOLUTION:\n"
            << "optimal solution: (";
  for (int i = 0; i < p.n; ++i) {
    std::cout << (i > 0 ? ", " : "") << p.x[i];
  }
  std::cout << ")\n"
            << "value: " << g_lowerBound << std::endl;
}

// The fields of the result file that the master knows by itself.
RunResult masterResult(const Process& p, const Broker& broker) {
  RunResult result;
  result.value = g_lowerBound;
  result.stableSet = stableSetOf(p.x);
  result.maxWorkers = broker.maxBusy;
  result.processes = p.size;
  result.wallSeconds = p.secondsSinceStart();
  result.instance = p.run.instance;
  result.n = p.n;
  result.m = p.m;
  result.version = tarnwickVersion();
  result.clique = p.run.options.clique;
  result.seed = p.run.options.seed;
  result.boundDecisions = BoundDecisionTally{};
  return result;
}

// Written as soon as the master sees a stop request, for a launcher that
// kills the ranks shortly after passing the signal on: the best set so far
// and the one bound the master holds without the workers' nodes, the number
// of vertices. The file is written again once the workers have reported.
void writeInterruptedResult(const Process& p, const Broker& broker) {
  RunResult result = masterResult(p, broker);
  result.status = RunStatus::Interrupted;
  result.bestBound = std::max<double>(p.n, g_lowerBound);
  writeResultFile(p.run.prefix, result);
}

// How the run ended, beside its result: the nodes the workers dropped and
// the signal that stopped it (the master's own, else the first a worker
// reports; 0: none).
struct RunEnd {
  RunResult result;
  long long openNodes = 0;
  int signal = 0;
};

// The end of the run from the workers' summaries, with the same fields as
// the solver's result. Only a tree whose dropped nodes cannot improve on
// the best set is solved.
RunEnd endOfRun(const Process& p, const Broker& broker, const std::vector<WorkerSummary>& workers) {
  RunEnd end;
  RunResult& result = end.result;
  result = masterResult(p, broker);
  result.bestBound = g_lowerBound;
  result.status = RunStatus::Optimal;
  end.signal = stopSignal();
  for (const WorkerSummary& summary : workers) {
    result.totals += summary.figures;
    *result.boundDecisions += summary.decisions;
    result.pruned += static_cast<int>(summary.pruned);
    end.openNodes += summary.openNodes;
    if (end.signal == 0) end.signal = summary.stopSignal;
    if (!cannotImprove(summary.openBound, g_lowerBound)) {
      result.status = RunStatus::TimeLimit;
      result.bestBound = std::max(result.bestBound, summary.openBound);
    }
  }
  // A tree left open after a signal was cut short by it, whatever the clock
  // says; one closed in spite of a signal is still solved.
  if (result.status == RunStatus::TimeLimit && end.signal != 0) {
    result.status = RunStatus::Interrupted;
  }
  result.workersReported = static_cast<int>(workers.size());
  result.nodes = static_cast<int>(result.totals.nodesEvaluated);
  return end;
}

// The console report of each end: the optimum only when it is proven, the
// solver's approximate-solution report at the time limit and its
// interrupted report after a signal.
void printReport(const Process& p, const RunEnd& end) {
  const RunResult& result = end.result;
  if (result.status == RunStatus::Optimal) {
    printOptimalReport(p);
  } else if (result.status == RunStatus::TimeLimit) {
    print_solution_expired(p.n, p.x.data(), result.value, result.nodes, result.bestBound,
                           static_cast<int>(end.openNodes),
                           timeLimitLine(p.run.options.timeLimitSeconds));
  } else {
    print_solution_interrupted(p.n, p.x.data(), result.value, result.bestBound);
  }
}

// 0 only for a proven optimum; a master that a signal reached ends as a
// shell reports a process that signal ended, as do the workers.
int exitStatusOf(const RunEnd& end) {
  if (stopSignal() != 0) return exitStatusAfterSignal(stopSignal());
  switch (end.result.status) {
    case RunStatus::Optimal:
      return kExitOptimal;
    case RunStatus::Interrupted:
      return exitStatusAfterSignal(end.signal);
    default:
      return kExitLimitReached;
  }
}

}  // namespace

int runMaster(Process& p) {
  startLowerBound(p);
  Broker broker;
  broker.busy.assign(p.size, 0);
  // The root goes out with the start-up set, so the worker starts from it
  // instead of searching the whole graph a second time.
  sendKeyword(kProblem, 1);
  sendInts(&g_lowerBound, 1, 1, kHandoffIncumbentTag);
  sendInts(p.x.data(), p.n, 1, kHandoffIncumbentVectorTag);
  broker.busy[1] = 1;
  broker.idle = p.size - 2;
  broker.maxBusy = 1;
  bool interruptedWritten = p.run.prefix.empty();
  const auto noStopRequest = [] { return stopSignal() == 0; };
  while (broker.idle < p.size - 1) {
    if (!interruptedWritten &&
        (!noStopRequest() || !awaitMessage(MPI_ANY_SOURCE, kControlTag, noStopRequest))) {
      writeInterruptedResult(p, broker);
      interruptedWritten = true;
    }
    int worker = 0;
    const std::string keyword = receiveKeyword(MPI_ANY_SOURCE, worker);
    if (keyword == kGetSlaves) {
      answerRequest(p, broker, worker);
    } else if (keyword == kIdle) {
      broker.busy[worker] = 0;
      ++broker.idle;
    } else if (keyword == kDone) {
      collectResult(p, worker);
    }
  }
  std::vector<WorkerSummary> workers;
  for (int r = 1; r < p.size; ++r) {
    sendKeyword(kFinish, r);
    workers.push_back(receiveSummary(r));
  }
  const RunEnd end = endOfRun(p, broker, workers);
  printReport(p, end);
  const bool fileWritten = p.run.prefix.empty() || writeResultFile(p.run.prefix, end.result);
  // Also on standard error, so that a run without a prefix still says
  // what it proved.
  const RunResult& result = end.result;
  std::cerr << resultLine(runStatusName(result.status), result.value, result.bestBound,
                          result.nodes, result.wallSeconds)
            << std::endl;
  // A result file that could not be written is said in the status, as the
  // solver says it: the reports on the console are complete.
  const int status = exitStatusOf(end);
  return !fileWritten && (status == kExitOptimal || status == kExitLimitReached)
             ? kExitOutputFileNotWritten
             : status;
}

}  // namespace pilot
