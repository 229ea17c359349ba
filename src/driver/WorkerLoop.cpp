#include "driver/WorkerLoop.h"

#include <algorithm>

#include "bnb/ComponentBounds.h"
#include "bnb/NodeReduction.h"
#include "bnb/ProcessState.h"
#include "bnb/Pruning.h"
#include "driver/FiguresMessage.h"
#include "driver/MessageTags.h"
#include "driver/RunClock.h"

WorkerLoop::WorkerLoop(int rank) : rank_(rank), rules_(nodeRulesFromEnvironment()) {}

void WorkerLoop::run() {
  instance_ = receiveInstance();
  x_.assign(instance_.n, 0);
  while (receiveControl() != protocol::kControlStop) {
    if (receiveNodeFlag() != protocol::kNodeFlagPresent) {
      continue;
    }
    NodeDescription node;
    const int lb = receiveNode(node);
    evaluate(lb, node);
  }
  ProcessFigures figures = countersOfThisProcess();
  figures += figures_;
  sendFigures(figures);
}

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
