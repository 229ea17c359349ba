#include "driver/WorkerLoop.h"

#include "bnb/DriverGlobals.h"
#include "driver/MessageTags.h"
#include "driver/Pruning.h"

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
}

void WorkerLoop::evaluate(int lb, NodeDescription& node) {
  if (cannotImprove(node.upperBound, lb)) {
    sendPruned(rank_);
    return;
  }
  workingNode_ = rebuild(node, instance_.edges);
  workingNode_.computeUpperBound();
  workingNode_.computeLowerBound(x_.data(), instance_.n);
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
