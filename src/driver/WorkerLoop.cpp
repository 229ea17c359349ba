#include "driver/WorkerLoop.h"

#include "bnb/ProcessState.h"
#include "bnb/Pruning.h"
#include "driver/FiguresMessage.h"
#include "driver/MessageTags.h"
#include "driver/RunClock.h"

WorkerLoop::WorkerLoop(int rank) : rank_(rank) {}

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
  bound(lb);
  if (improvesOn(g_lowerBound, lb)) {
    lb = exchangeBetterSet(rank_, g_lowerBound, x_);
  }
  if (cannotImprove(workingNode_.upperBound, lb)) {
    sendPruned(rank_);
    return;
  }
  node.upperBound = workingNode_.upperBound;
  sendBranched(rank_, workingNode_.branchVar, node);
}

void WorkerLoop::bound(int lb) {
  const double start = wallClockSeconds();
  workingNode_.computeUpperBound();
  const double upperDone = wallClockSeconds();
  workingNode_.computeLowerBound(x_.data(), instance_.n, lb);
  figures_.upperBoundSeconds += upperDone - start;
  figures_.lowerBoundSeconds += wallClockSeconds() - upperDone;
  ++figures_.nodesEvaluated;
  figures_.evaluatedVertices += workingNode_.graph.numVertices;
}
