#include "pilot/Pilot.h"

#include <mpi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "bnb/LowerBoundComputation.h"
#include "bnb/Params.h"
#include "bnb/ProcessState.h"
#include "bnb/Pruning.h"
#include "bnb/Subproblem.h"
#include "bnb/UpperBoundComputation.h"
#include "graph/Graph.h"
#include "mpi/MessageWait.h"
#include "mpi/MpiCheck.h"
#include "pilot/PilotInput.h"
#include "pilot/PilotTags.h"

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
  Graph G;
  std::vector<int> x;  // best stable set known here
  std::vector<int> V;  // the incumbent vector last received with an incumbent value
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
  sendInts(&k, 1, worker, kAnswerCountTag);
  sendInts(&g_lowerBound, 1, worker, kAnswerIncumbentTag);
  sendInts(granted.data(), k, worker, kAnswerRanksTag);
  sendInts(p.x.data(), p.n, worker, kAnswerIncumbentVectorTag);
}

void collectResult(Process& p, int worker) {
  const int value = receiveInt(worker, kResultSizeTag);
  std::vector<int> vector(p.n);
  receiveInts(vector.data(), p.n, worker, kResultVectorTag);
  if (value > g_lowerBound) {
    g_lowerBound = value;
    p.x = vector;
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

void runMaster(Process& p) {
  g_lowerBound = 0;
  g_lbndComp->getLowerBound(&p.G, g_lowerBound, p.x.data());
  Broker broker;
  broker.busy.assign(p.size, 0);
  sendKeyword(kProblem, 1);
  broker.busy[1] = 1;
  broker.idle = p.size - 2;
  while (broker.idle < p.size - 1) {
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
  for (int r = 1; r < p.size; ++r) {
    sendKeyword(kFinish, r);
  }
  printReport(p);
}

// ---- worker ----

struct Worker {
  std::deque<Subproblem> L;
  int lb = 0;  // incumbent value used for pruning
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

// The root arrives from the master. Starting from 0 like the master keeps
// g_lowerBound and x describing the same stable set (from 1, a graph without
// vertices would be reported with value 1), and V takes x so that lb and V
// describe one set before the master first answers.
void startRoot(Process& p, Worker& w) {
  g_lowerBound = 0;
  g_lbndComp->getLowerBound(&p.G, g_lowerBound, p.x.data());
  w.lb = g_lowerBound;
  p.V = p.x;
  w.L.push_back(Subproblem(p.G));
}

void receiveHandoff(Process& p, Worker& w, int sender) {
  w.lb = receiveInt(sender, kHandoffIncumbentTag);
  const int d = receiveInt(sender, kHandoffDepthTag);
  std::vector<int> vertices(d);
  std::vector<int> values(d);
  receiveInts(vertices.data(), d, sender, kHandoffBranchVerticesTag);
  receiveInts(values.data(), d, sender, kHandoffBranchValuesTag);
  receiveInts(p.V.data(), p.n, sender, kHandoffIncumbentVectorTag);
  const double upperBound = receiveDouble(sender, kHandoffUpperBoundTag);
  Subproblem node(p.G, vertices.data(), values.data(), d);
  node.upperBound = upperBound;
  w.L.push_back(node);
}

void sendHandoff(const Process& p, const Worker& w, const Subproblem& node, int receiver) {
  sendKeyword(kProblem, receiver);
  sendInts(&w.lb, 1, receiver, kHandoffIncumbentTag);
  sendInts(&node.depth, 1, receiver, kHandoffDepthTag);
  sendInts(node.branchVertices.data(), node.depth, receiver, kHandoffBranchVerticesTag);
  sendInts(node.branchValues.data(), node.depth, receiver, kHandoffBranchValuesTag);
  sendInts(p.V.data(), p.n, receiver, kHandoffIncumbentVectorTag);
  TARNWICK_MPI_CHECK(
      MPI_Send(&node.upperBound, 1, MPI_DOUBLE, receiver, kHandoffUpperBoundTag, MPI_COMM_WORLD));
}

// Appends both children; the one that comes off the queue first goes last.
void branch(Worker& w, Subproblem& node) {
  const bool excludeFirst = (params.includeFirst == 1) == (params.depthFirst == 1);
  const int first = excludeFirst ? 0 : 1;
  w.L.push_back(Subproblem(node, node.branchVar, first));
  w.L.push_back(Subproblem(node, node.branchVar, 1 - first));
}

// Asks for one idle worker per queued node but one and hands each granted
// worker a node; the master's answer refreshes lb and V.
void shareQueue(Process& p, Worker& w) {
  const int wanted = static_cast<int>(w.L.size()) - 1;
  sendKeyword(kGetSlaves, 0);
  sendInts(&wanted, 1, 0, kRequestCountTag);
  const int k = receiveInt(0, kAnswerCountTag);
  w.lb = receiveInt(0, kAnswerIncumbentTag);
  std::vector<int> granted(k);
  receiveInts(granted.data(), k, 0, kAnswerRanksTag);
  receiveInts(p.V.data(), p.n, 0, kAnswerIncumbentVectorTag);
  for (int receiver : granted) {
    sendHandoff(p, w, takeNode(w), receiver);
  }
}

void evaluate(Process& p, Worker& w, Subproblem& node) {
  if (cannotImprove(node.upperBound, w.lb)) {
    sendResult(w.lb, p.V);
    return;
  }
  std::cout << "slave " << p.rank << " started upper" << std::endl;
  // Both incumbents are sizes of stable sets held here, so either may prune.
  node.computeUpperBound(improvementThreshold(std::max(w.lb, g_lowerBound)));
  std::cout << "slave " << p.rank << " computed upper " << node.upperBound << std::endl;
  node.computeLowerBound(p.x.data(), p.n);
  int z = w.lb;
  if (g_lowerBound >= w.lb) {
    sendResult(g_lowerBound, p.x);
    z = g_lowerBound;
  } else {
    g_lowerBound = w.lb;
    p.x = p.V;
  }
  if (cannotImprove(node.upperBound, z)) {
    return;
  }
  if (node.graph.numVertices <= params.exhaustiveMaxVertices) {
    node.computeLowerBound(p.x.data(), p.n);
    sendResult(g_lowerBound, p.x);
    return;
  }
  branch(w, node);
  shareQueue(p, w);
}

void runWorker(Process& p) {
  Worker w;
  while (true) {
    MPI_Status status;
    const std::string keyword = receiveKeyword(MPI_ANY_SOURCE, status.MPI_SOURCE);
    if (keyword == kFinish) {
      PILOT_ASSERT(status.MPI_SOURCE == 0);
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
  const int local = read_input(p.n, m, vertices, edges, error) == 0 ? 1 : 0;
  int everywhere = 0;
  TARNWICK_MPI_CHECK(MPI_Allreduce(&local, &everywhere, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD));
  if (everywhere == 1) {
    p.G = Graph(vertices, edges);
    return true;
  }
  if (p.rank == 0) {
    std::cout << (local == 1 ? std::string("tarnwick-pilot: ") + kPilotInstanceFile +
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

int runPilot(const BoundObjectsFactory& createBoundObjects) {
  TARNWICK_MPI_CHECK(MPI_Init(nullptr, nullptr));
  // Errors come back as codes, so every call's check can report and abort.
  TARNWICK_MPI_CHECK(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN));
  Process p;
  TARNWICK_MPI_CHECK(MPI_Comm_rank(MPI_COMM_WORLD, &p.rank));
  TARNWICK_MPI_CHECK(MPI_Comm_size(MPI_COMM_WORLD, &p.size));
  if (p.size < 2) {
    std::cerr << "tarnwick-pilot: needs at least two processes (a master and a worker); "
                 "start it with mpiexec -n P, P >= 2"
              << std::endl;
    return finalizeWith(1);
  }
  read_params();
  if (!readInstanceEverywhere(p)) {
    return finalizeWith(1);
  }
  p.x.assign(p.n, 0);
  createBoundObjects();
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
  return finalizeWith(0);
}
