#pragma once

#include <limits>
#include <string>
#include <vector>

#include "bnb/Subproblem.h"
#include "bundle/BoundDecisions.h"
#include "graph/VertexAndEdge.h"
#include "pilot/PilotTags.h"
#include "result/ProcessFigures.h"

// The messages of the pilot's protocol (PilotTags.h names their tags): the
// keywords, the parts in MPI_INT that follow them, a worker's stable set, its
// summary and the handoff of a node, each sent and received part by part in
// the same order on both sides.
namespace pilot_protocol {

void sendKeyword(const char* keyword, int destination);

// The next keyword from `source` (or any rank), up to its terminator; `sender`
// names the rank it came from.
std::string receiveKeyword(int source, int& sender);

void sendInts(const int* values, int count, int destination, int tag);
void receiveInts(int* values, int count, int source, int tag);

// What a worker tells the master once the tree is done: its counts, the
// nodes it dropped at the time limit or on a stop request and the largest
// bound among them, and the signal that asked it to stop (0: none), so that
// the result names the cause even when the signal reached the worker alone.
struct WorkerSummary {
  ProcessFigures figures;
  BoundDecisionTally decisions;
  long long pruned = 0;
  long long openNodes = 0;
  double openBound = -std::numeric_limits<double>::infinity();
  int stopSignal = 0;
};

void sendSummary(const WorkerSummary& summary);
WorkerSummary receiveSummary(int worker);

// "DONE" to the master with a stable set of `value` vertices.
void sendResult(int value, const std::vector<int>& vector);

// "PROBLEM" to a granted worker: the node, with the incumbent value and
// vector of the sender.
void sendHandoff(const Subproblem& node, int incumbent, const std::vector<int>& incumbentVector,
                 int receiver);

// The node travels as it is (its vertices and its fixed set), not as its
// branching history: the node rules fix and delete vertices that no
// history records. Receives the parts that follow "PROBLEM" from `sender`:
// the incumbent value and vector of the sender into `incumbent` and
// `incumbentVector` (one entry per input vertex), and the node, returned
// rebuilt on the input's edges.
Subproblem receiveHandoff(int sender, std::vector<Edge>& inputEdges, int& incumbent,
                          std::vector<int>& incumbentVector);

}  // namespace pilot_protocol
