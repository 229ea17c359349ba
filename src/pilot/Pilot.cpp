#include "pilot/Pilot.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bnb/LowerBoundComputation.h"
#include "bnb/NodeDescription.h"
#include "bnb/NodeRuleSequence.h"
#include "bnb/NodeRules.h"
#include "bnb/Params.h"
#include "bnb/Pruning.h"
#include "bnb/Subproblem.h"
#include "bnb/UpperBoundComputation.h"
#include "bundle/BoundDecisions.h"
#include "conic/BackendSelection.h"
#include "graph/Graph.h"
#include "graph/StableSetCheck.h"
#include "mpi/MessageWait.h"
#include "mpi/MpiCheck.h"
#include "options/OptionReading.h"
#include "pilot/PilotInput.h"
#include "pilot/PilotTags.h"
#include "result/ProcessFigures.h"
#include "result/ResultJson.h"
#include "result/Version.h"
#include "run/ErrorLine.h"
#include "run/ProcessState.h"
#include "run/RunSeed.h"
#include "run/StopSignal.h"

// The check stays active in release builds: a stray "FINISH" would otherwise
// end a worker that still holds nodes and lose part of the tree.
#define PILOT_ASSERT(expression) \
  ((expression) ? (void)0 : failAssertion(#expression, __FILE__, __LINE__, __func__))

namespace {

using namespace pilot_protocol;

[[noreturn]] void failAssertion(const char* expression, const char* file, int line,
                                const char* function) {
  std::cerr << "tarnwick-pilot: " << file << ":" << line << ": " << function << ": Assertion `"
            << expression << "' failed." << std::endl;
  std::abort();
}

void sendKeyword(const char* keyword, int destination) {
  char text[kKeywordLength] = {};
  std::strncpy(text, keyword, kKeywordLength - 1);
  TARNWICK_MPI_CHECK(
      MPI_Send(text, kKeywordLength, MPI_CHAR, destination, kControlTag, MPI_COMM_WORLD));
}

// The next keyword from `source` (or any rank), up to its terminator; `sender`
// names the rank it came from.
std::string receiveKeyword(int source, int& sender) {
  char text[kKeywordLength] = {};
  sender = receiveWhenReady(text, kKeywordLength, MPI_CHAR, source, kControlTag);
  return std::string(text, strnlen(text, kKeywordLength));
}

void sendInts(const int* values, int count, int destination, int tag) {
  TARNWICK_MPI_CHECK(MPI_Send(values, count, MPI_INT, destination, tag, MPI_COMM_WORLD));
}

void receiveInts(int* values, int count, int source, int tag) {
  receiveWhenReady(values, count, MPI_INT, source, tag);
}

// What every process holds: the instance and the two incumbent vectors.
struct Process {
  int rank = 0;
  int size = 0;
  int n = 0;
  int m = 0;
  Graph G;
  std::vector<int> x;  // best stable set known here
  std::vector<int> V;  // the incumbent vector last received with an incumbent value
  PilotRun run;
  NodeRules rules;
  std::chrono::steady_clock::time_point start;

  double secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Every process watches the limit and its own stop request itself: a
  // worker past either evaluates no further node and hands none on, so the
  // bounds of the nodes it drops stay what the result reports.
  bool mustStop() const {
    return stopSignal() != 0 ||
           (run.timeLimitSeconds > 0.0 && secondsSinceStart() >= run.timeLimitSeconds);
  }
};

// What a worker tells the master once the tree is done: its counts, the
// largest bound among the nodes it dropped at the time limit or on a stop
// request, and the signal that asked it to stop (0: none), so that the
// result names the cause even when the signal reached the worker alone.
struct WorkerSummary {
  ProcessFigures figures;
  BoundDecisionTally decisions;
  long long pruned = 0;
  double openBound = -std::numeric_limits<double>::infinity();
  int stopSignal = 0;
};

void sendResult(int value, const std::vector<int>& vector) {
  sendKeyword(kDone, 0);
  sendInts(&value, 1, 0, kResultSizeTag);
  sendInts(vector.data(), static_cast<int>(vector.size()), 0, kResultVectorTag);
}

// ---- master ----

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

void printReport(const Process& p) {
  std::cout << std::string(68, '=') << "\n"
            << "SOLUTION:\n"
            << "optimal solution: (";
  for (int i = 0; i < p.n; ++i) {
    std::cout << (i > 0 ? ", " : "") << p.x[i];
  }
  std::cout << ")\n"
            << "value: " << g_lowerBound << std::endl;
}

WorkerSummary receiveSummary(int worker) {
  ProcessFigures::Wire wire{};
  receiveWhenReady(wire.data(), static_cast<int>(wire.size()), MPI_DOUBLE, worker, kSummaryTag);
  double rest[3] = {};
  receiveWhenReady(rest, 3, MPI_DOUBLE, worker, kSummaryTag);
  WorkerSummary summary;
  summary.figures = ProcessFigures::fromWire(wire);
  summary.pruned = static_cast<long long>(rest[0]);
  summary.openBound = rest[1];
  summary.stopSignal = static_cast<int>(rest[2]);
  BoundDecisionTally::Wire decisions{};
  receiveWhenReady(decisions.data(), static_cast<int>(decisions.size()), MPI_DOUBLE, worker,
                   kSummaryTag);
  summary.decisions = BoundDecisionTally::fromWire(decisions);
  return summary;
}

void sendSummary(const WorkerSummary& summary) {
  const ProcessFigures::Wire wire = summary.figures.toWire();
  TARNWICK_MPI_CHECK(MPI_Send(wire.data(), static_cast<int>(wire.size()), MPI_DOUBLE, 0,
                              kSummaryTag, MPI_COMM_WORLD));
  const double rest[3] = {static_cast<double>(summary.pruned), summary.openBound,
                          static_cast<double>(summary.stopSignal)};
  TARNWICK_MPI_CHECK(MPI_Send(rest, 3, MPI_DOUBLE, 0, kSummaryTag, MPI_COMM_WORLD));
  const BoundDecisionTally::Wire decisions = summary.decisions.toWire();
  TARNWICK_MPI_CHECK(MPI_Send(decisions.data(), static_cast<int>(decisions.size()), MPI_DOUBLE, 0,
                              kSummaryTag, MPI_COMM_WORLD));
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
  result.clique = p.run.reading.complement;
  result.seed = p.run.seed;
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

// The result file of a run with a prefix: the same fields as the solver's.
void writeResult(const Process& p, const Broker& broker,
                 const std::vector<WorkerSummary>& workers) {
  RunResult result = masterResult(p, broker);
  result.bestBound = g_lowerBound;
  result.status = RunStatus::Optimal;
  bool stoppedBySignal = stopSignal() != 0;
  for (const WorkerSummary& summary : workers) {
    result.totals += summary.figures;
    *result.boundDecisions += summary.decisions;
    result.pruned += static_cast<int>(summary.pruned);
    stoppedBySignal = stoppedBySignal || summary.stopSignal != 0;
    if (!cannotImprove(summary.openBound, g_lowerBound)) {
      result.status = RunStatus::TimeLimit;
      result.bestBound = std::max(result.bestBound, summary.openBound);
    }
  }
  // A tree left open after a signal was cut short by it, whatever the clock
  // says; one closed in spite of a signal is still solved.
  if (result.status == RunStatus::TimeLimit && stoppedBySignal) {
    result.status = RunStatus::Interrupted;
  }
  result.workersReported = static_cast<int>(workers.size());
  result.nodes = static_cast<int>(result.totals.nodesEvaluated);
  writeResultFile(p.run.prefix, result);
}

void runMaster(Process& p) {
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
  printReport(p);
  if (!p.run.prefix.empty()) writeResult(p, broker, workers);
}

// ---- worker ----

struct Worker {
  std::deque<Subproblem> L;
  int lb = 0;  // incumbent value used for pruning
  WorkerSummary summary;
  // Set while the root waits to be branched: then its children are split
  // further until there is a node for every worker.
  bool rampUpPending = false;
  // Set when the node in the queue is the piece kept by a split for an idle
  // worker: that piece is bounded before this worker splits again.
  bool keptPieceQueued = false;
};

Subproblem takeNode(Worker& w) {
  Subproblem node;
  if (params.depthFirst != 0) {
    node = w.L.back();
    w.L.pop_back();
  } else {
    node = w.L.front();
    w.L.pop_front();
  }
  return node;
}

// The root arrives from the master with its checked start-up set, so
// g_lowerBound and x describe the same stable set (an empty graph has value
// 0), and V takes x so that lb and V describe one set before the master
// first answers.
void startRoot(Process& p, Worker& w) {
  g_lowerBound = receiveInt(0, kHandoffIncumbentTag);
  receiveInts(p.x.data(), p.n, 0, kHandoffIncumbentVectorTag);
  w.lb = g_lowerBound;
  p.V = p.x;
  w.L.push_back(Subproblem(p.G));
  w.rampUpPending = p.rules.rampUp;
}

// The node travels as it is (its vertices and its fixed set), not as its
// branching history: the node rules fix and delete vertices that no
// history records.
void receiveHandoff(Process& p, Worker& w, int sender) {
  w.lb = receiveInt(sender, kHandoffIncumbentTag);
  int sizes[kHandoffSizeCount] = {};
  receiveInts(sizes, kHandoffSizeCount, sender, kHandoffSizesTag);
  NodeDescription description;
  description.depth = sizes[0];
  description.constantTerm = sizes[1];
  description.vertices.resize(sizes[2]);
  description.stableSet.resize(sizes[3]);
  receiveInts(description.vertices.data(), sizes[2], sender, kHandoffVerticesTag);
  receiveInts(description.stableSet.data(), sizes[3], sender, kHandoffStableSetTag);
  receiveInts(p.V.data(), p.n, sender, kHandoffIncumbentVectorTag);
  description.upperBound = receiveDouble(sender, kHandoffUpperBoundTag);
  w.L.push_back(rebuild(description, p.G.edges));
}

void sendHandoff(const Process& p, const Worker& w, const Subproblem& node, int receiver) {
  const NodeDescription description = describe(node);
  const int sizes[kHandoffSizeCount] = {description.depth, description.constantTerm,
                                        static_cast<int>(description.vertices.size()),
                                        static_cast<int>(description.stableSet.size())};
  sendKeyword(kProblem, receiver);
  sendInts(&w.lb, 1, receiver, kHandoffIncumbentTag);
  sendInts(sizes, kHandoffSizeCount, receiver, kHandoffSizesTag);
  sendInts(description.vertices.data(), sizes[2], receiver, kHandoffVerticesTag);
  sendInts(description.stableSet.data(), sizes[3], receiver, kHandoffStableSetTag);
  sendInts(p.V.data(), p.n, receiver, kHandoffIncumbentVectorTag);
  TARNWICK_MPI_CHECK(MPI_Send(&description.upperBound, 1, MPI_DOUBLE, receiver,
                              kHandoffUpperBoundTag, MPI_COMM_WORLD));
}

// Appends both children; the one that comes off the queue first goes last.
void branch(Worker& w, Subproblem& node) {
  const bool excludeFirst = (params.includeFirst == 1) == (params.depthFirst == 1);
  const int first = excludeFirst ? 0 : 1;
  w.L.push_back(Subproblem(node, node.branchVar, first));
  w.L.push_back(Subproblem(node, node.branchVar, 1 - first));
}

// The root's worker is the only busy one: it splits the shallowest nodes of
// its queue on a vertex of largest degree, without bounding them, until
// there is a node for every worker, so that none waits for the first levels
// of bounds.
void rampUp(const Process& p, Worker& w) {
  w.rampUpPending = false;
  while (static_cast<int>(w.L.size()) < p.size - 1) {
    Subproblem& front = w.L.front();
    const int v = rampUpBranchVertex(front.graph);
    if (v == 0 || cannotImprove(front.upperBound, w.lb)) {
      return;
    }
    Subproblem node = front;
    w.L.pop_front();
    node.branchVar = v;
    branch(w, node);
  }
}

// Asks the master for up to `wanted` idle workers; its answer refreshes lb
// and V. The ranks granted, each now waiting for a node from this worker.
std::vector<int> requestWorkers(Process& p, Worker& w, int wanted) {
  sendKeyword(kGetSlaves, 0);
  sendInts(&wanted, 1, 0, kRequestCountTag);
  const int k = receiveInt(0, kAnswerCountTag);
  w.lb = receiveInt(0, kAnswerIncumbentTag);
  std::vector<int> granted(k);
  receiveInts(granted.data(), k, 0, kAnswerRanksTag);
  receiveInts(p.V.data(), p.n, 0, kAnswerIncumbentVectorTag);
  return granted;
}

// Asks for one idle worker per queued node but one and hands each granted
// worker a node.
void shareQueue(Process& p, Worker& w) {
  for (int receiver : requestWorkers(p, w, static_cast<int>(w.L.size()) - 1)) {
    sendHandoff(p, w, takeNode(w), receiver);
  }
}

// The trees of these bounds are narrow: most nodes are pruned, and a worker
// that went idle waited for the next branching anywhere while nothing was
// queued, about 40 % of the workers' time on 1zc.128 with 14 of them. So a
// worker with an empty queue asks for an idle worker before it bounds a
// node, and if it gets one it splits the node on a vertex of largest degree,
// as the ramp-up does, hands over the piece without that vertex (the larger
// subtree) and keeps the other. Each piece is bounded by its own worker, so
// the split spends time that was idle. The kept piece is bounded before its
// worker splits again: splitting on until no worker was idle cut 1zc.128
// further but took brock200_4 about twice as long.
bool splitForIdleWorker(Process& p, Worker& w, Subproblem& node, bool keptPiece) {
  if (!p.rules.idleSplit || keptPiece || !w.L.empty() || p.mustStop() ||
      node.graph.numVertices <= params.exhaustiveMaxVertices) {
    return false;
  }
  const int v = rampUpBranchVertex(node.graph);
  if (v == 0) return false;
  const std::vector<int> granted = requestWorkers(p, w, 1);
  if (granted.empty()) return false;
  sendHandoff(p, w, Subproblem(node, v, 0), granted.front());
  w.L.push_back(Subproblem(node, v, 1));
  w.keptPieceQueued = true;
  ++w.summary.figures.idleSplits;
  return true;
}

void evaluate(Process& p, Worker& w, Subproblem& node) {
  // Whatever becomes of the kept piece, the next node may be split again.
  const bool keptPiece = std::exchange(w.keptPieceQueued, false);
  ++w.summary.figures.nodesEvaluated;
  w.summary.figures.evaluatedVertices += node.graph.numVertices;
  if (cannotImprove(node.upperBound, w.lb)) {
    ++w.summary.pruned;
    sendResult(w.lb, p.V);
    return;
  }
  // Both incumbents are sizes of stable sets held here, so either may prune.
  const int lb = std::max(w.lb, g_lowerBound);
  if (applyRulesBeforeBounds(p.rules, node, lb)) {
    ++w.summary.pruned;
    ++w.summary.figures.prunedByCliqueCover;
    return;
  }
  if (splitForIdleWorker(p, w, node, keptPiece)) return;
  std::cout << "slave " << p.rank << " started upper" << std::endl;
  const NodeBoundSeconds seconds = boundNode(p.rules, node, lb, 0, p.x.data(), p.n);
  w.summary.figures.upperBoundSeconds += seconds.upper;
  w.summary.figures.lowerBoundSeconds += seconds.lower;
  std::cout << "slave " << p.rank << " computed upper " << node.upperBound << std::endl;
  int z = w.lb;
  if (g_lowerBound >= w.lb) {
    sendResult(g_lowerBound, p.x);
    z = g_lowerBound;
  } else {
    g_lowerBound = w.lb;
    p.x = p.V;
  }
  if (cannotImprove(node.upperBound, z)) {
    ++w.summary.pruned;
    return;
  }
  if (node.graph.numVertices <= params.exhaustiveMaxVertices) {
    node.computeLowerBound(p.x.data(), p.n);
    sendResult(g_lowerBound, p.x);
    return;
  }
  branch(w, node);
  if (w.rampUpPending) rampUp(p, w);
  if (!p.mustStop()) shareQueue(p, w);
}

void runWorker(Process& p) {
  Worker w;
  while (true) {
    MPI_Status status;
    const std::string keyword = receiveKeyword(MPI_ANY_SOURCE, status.MPI_SOURCE);
    if (keyword == kFinish) {
      PILOT_ASSERT(status.MPI_SOURCE == 0);
      const ProcessFigures counters = countersOfThisProcess();
      w.summary.figures.boundComputationsFailed = counters.boundComputationsFailed;
      w.summary.figures.solutionsNearOptimal = counters.solutionsNearOptimal;
      w.summary.figures.upperBoundComputations = counters.upperBoundComputations;
      w.summary.decisions = boundDecisionsOfThisProcess();
      w.summary.stopSignal = stopSignal();
      sendSummary(w.summary);
      return;
    }
    if (keyword != kProblem) {
      continue;
    }
    if (status.MPI_SOURCE == 0) {
      startRoot(p, w);
    } else {
      receiveHandoff(p, w, status.MPI_SOURCE);
    }
    while (!w.L.empty()) {
      Subproblem node = takeNode(w);
      if (p.mustStop()) {
        w.summary.openBound = std::max(w.summary.openBound, node.upperBound);
        continue;
      }
      evaluate(p, w, node);
    }
    sendKeyword(kIdle, 0);
  }
}

// ---- start-up ----

// Every rank reads the file itself; the job goes on only if all of them
// succeeded, and only rank 0 says why it does not.
bool readInstanceEverywhere(Process& p) {
  int m = 0;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::string error;
  const int local =
      readInstance(p.run.instance, p.n, m, vertices, edges, error, p.run.reading) == 0 ? 1 : 0;
  int everywhere = 0;
  TARNWICK_MPI_CHECK(MPI_Allreduce(&local, &everywhere, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD));
  if (everywhere == 1) {
    p.m = m;
    p.G = Graph(vertices, edges);
    return true;
  }
  if (p.rank == 0) {
    std::cout << (local == 1 ? std::string("tarnwick-pilot: ") + p.run.instance +
                                   " could not be read by every process"
                             : error)
              << std::endl;
  }
  return false;
}

int finalizeWith(int status) {
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return status;
}

}  // namespace

namespace {

const char* const kPilotUsage = "usage: tarnwick-pilot [options] [<instance file> <output prefix>]";

std::string pilotHelp() {
  return std::string(kPilotUsage) +
         "\n\n"
         "The branch and bound of tarnwick with the strongest bound it has: theta\n"
         "tightened by exact subgraph constraints, solved by a bundle method. Run\n"
         "it under mpiexec with at least two processes. Without arguments it\n"
         "solves G_100_015_1.dat in the working directory and writes no file;\n"
         "with an instance and a prefix it also writes <prefix>_result.json.\n\n"
         "  mpiexec -n 8 tarnwick-pilot graph.dat out/graph --time-limit 600\n\n"
         "Options (--name VALUE or --name=VALUE):\n" +
         optionsHelp(Program::Pilot);
}

// Answers a command line that asks for no run, or refuses one: rank 0
// prints, every rank ends with MPI finalised.
int answerWithoutRun(const std::string& text, bool refusal) {
  TARNWICK_MPI_CHECK(MPI_Init(nullptr, nullptr));
  int rank = 0;
  TARNWICK_MPI_CHECK(MPI_Comm_rank(MPI_COMM_WORLD, &rank));
  if (rank == 0) (refusal ? std::cerr : std::cout) << text << std::flush;
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return refusal ? 1 : 0;
}

}  // namespace

int runPilotProgram(const std::vector<std::string>& words,
                    const BoundObjectsFactory& createBoundObjects) {
  // A bad value of any setting, from the words or the environment, would
  // fail every bound of the tree: it is refused before the first node.
  const OptionReading reading = readOptions(words, Program::Pilot, PositionalArguments::Optional);
  if (!reading.ok()) {
    return answerWithoutRun("tarnwick-pilot: " + reading.error + "\n" + kPilotUsage +
                                "\n(tarnwick-pilot --help lists the options)\n",
                            true);
  }
  const Invocation& invocation = reading.invocation;
  if (invocation.request == CommandRequest::Help) return answerWithoutRun(pilotHelp(), false);
  if (invocation.request == CommandRequest::Version) {
    return answerWithoutRun("tarnwick-pilot " + std::string(tarnwickVersion()) + "\n", false);
  }
  const Options& options = invocation.options;
  if (options.seed) setRunSeed(*options.seed);
  PilotRun run;
  run.options = options;
  if (words.empty()) return runPilot(run, createBoundObjects);
  if (!invocation.instance.empty()) run.instance = invocation.instance;
  run.prefix = invocation.prefix;
  run.reading.format = options.format;
  run.reading.complement = options.clique;
  run.timeLimitSeconds = options.timeLimitSeconds;
  run.seed = options.seed;
  return runPilot(run, createBoundObjects);
}

int runPilot(const PilotRun& run, const BoundObjectsFactory& createBoundObjects) {
  const auto start = std::chrono::steady_clock::now();
  // Before MPI_Init, so that a stop asked for during start-up is not lost.
  installStopSignalHandlers();
  TARNWICK_MPI_CHECK(MPI_Init(nullptr, nullptr));
  // Errors come back as codes, so every call's check can report and abort.
  TARNWICK_MPI_CHECK(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN));
  Process p;
  p.run = run;
  p.start = start;
  TARNWICK_MPI_CHECK(MPI_Comm_rank(MPI_COMM_WORLD, &p.rank));
  TARNWICK_MPI_CHECK(MPI_Comm_size(MPI_COMM_WORLD, &p.size));
  if (p.size < 2) {
    std::cerr << "tarnwick-pilot: needs at least two processes (a master and a worker); "
                 "start it with mpiexec -n P, P >= 2"
              << std::endl;
    return finalizeWith(1);
  }
  read_params();
  p.rules = run.options.rules;
  if (!readInstanceEverywhere(p)) {
    return finalizeWith(1);
  }
  p.x.assign(p.n, 0);
  createBoundObjects(run.options);
  p.V.assign(p.n, 0);
  if (p.rank == 0) {
    runMaster(p);
  } else {
    runWorker(p);
  }
  delete g_lbndComp;
  delete g_ubndComp;
  g_lbndComp = nullptr;
  g_ubndComp = nullptr;
  // As the solver does: a process a signal stopped ends with the status a
  // shell reports for it, after its orderly end.
  return finalizeWith(stopSignal() != 0 ? exitStatusAfterSignal(stopSignal()) : 0);
}
