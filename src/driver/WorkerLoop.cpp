#include "driver/WorkerLoop.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "bnb/ComponentBounds.h"
#include "bnb/NodeReduction.h"
#include "bnb/ProcessState.h"
#include "bnb/Pruning.h"
#include "driver/FiguresMessage.h"
#include "driver/MessageTags.h"
#include "driver/RunClock.h"

namespace {

// What the master is told when a node could not be evaluated here.
std::string reasonOfCurrentException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory (std::bad_alloc)";
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

WorkerLoop::WorkerLoop(int rank) : rank_(rank), rules_(nodeRulesFromEnvironment()) {}

void WorkerLoop::run() {
  std::optional<Instance> instance = receiveInstance();
  if (!instance) {
    return;
  }
  instance_ = std::move(*instance);
  x_.assign(instance_.n, 0);
  while (receiveControl() != protocol::kControlStop) {
    if (receiveNodeFlag() != protocol::kNodeFlagPresent) {
      continue;
    }
    NodeDescription node;
    const int lb = receiveNode(node);
    // A worker that failed once answers every later node the same way: its
    // state after the failure is not trusted for bounds.
    if (!failure_.empty()) {
      sendFailed(rank_, failure_);
      continue;
    }
    try {
      evaluate(lb, node);
    } catch (...) {
      failure_ = reasonOfCurrentException();
      sendFailed(rank_, failure_);
    }
  }
  ProcessFigures figures = countersOfThisProcess();
  figures += figures_;
  sendFigures(figures);
}

// Everything that can throw (rebuilding the node, the bounds) comes before
// the first message of the reply, so a failure never leaves half a reply.
void WorkerLoop::evaluate(int lb, NodeDescription& node) {
  if (cannotImprove(node.upperBound, lb)) {
    sendPruned(rank_);
    return;
  }
  workingNode_ = rebuild(node, instance_.edges);
  if (prepare(lb)) {
    ++figures_.prunedByCliqueCover;
    sendPruned(rank_);
    return;
  }
  bound(lb);
  if (improvesOn(g_lowerBound, lb)) {
    lb = exchangeBetterSet(rank_, g_lowerBound, x_);
    // The master answers below the sent size only when it rejected the set:
    // then it is no stable set, and its size must not hold back the sets
    // this worker finds next.
    if (lb < g_lowerBound) {
      g_lowerBound = lb;
      std::fill(x_.begin(), x_.end(), 0);
    }
  }
  if (cannotImprove(workingNode_.upperBound, lb)) {
    sendPruned(rank_);
    return;
  }
  // The node as it was bounded: what the rules fixed or deleted travels
  // back with it, and the branching vertex is one of its vertices.
  sendBranched(rank_, workingNode_.branchVar, describe(workingNode_));
}

bool WorkerLoop::prepare(int lb) {
  if (rules_.reduce) {
    reduceNode(workingNode_);
  }
  if (rules_.components) {
    solveSmallComponents(workingNode_);
  }
  if (!rules_.cliqueCover) {
    return false;
  }
  workingNode_.upperBound =
      std::min(workingNode_.upperBound, static_cast<double>(cliqueCoverBound(workingNode_)));
  return cannotImprove(workingNode_.upperBound, lb);
}

void WorkerLoop::bound(int lb) {
  const double start = wallClockSeconds();
  double upperDone = 0.0;
  // Bounding by components computes both bounds of every component in turn;
  // all of its time counts as upper-bound time.
  if (rules_.components && boundByComponents(workingNode_, x_.data(), instance_.n)) {
    upperDone = wallClockSeconds();
  } else {
    workingNode_.computeUpperBound(improvementThreshold(lb));
    upperDone = wallClockSeconds();
    workingNode_.computeLowerBound(x_.data(), instance_.n, lb);
  }
  figures_.upperBoundSeconds += upperDone - start;
  figures_.lowerBoundSeconds += wallClockSeconds() - upperDone;
  ++figures_.nodesEvaluated;
  figures_.evaluatedVertices += workingNode_.graph.numVertices;
}
