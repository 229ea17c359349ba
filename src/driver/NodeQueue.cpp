#include "driver/NodeQueue.h"

#include <stdexcept>

bool NodeQueue::empty() const { return nodes_.empty(); }

std::size_t NodeQueue::size() const { return nodes_.size(); }

void NodeQueue::pushBack(const Subproblem& node) { nodes_.push_back(node); }

Subproblem NodeQueue::takeBack() {
  if (nodes_.empty()) {
    throw std::invalid_argument("takeBack: the queue is empty");
  }
  Subproblem node = nodes_.back();
  nodes_.pop_back();
  return node;
}

int NodeQueue::branch(Subproblem& node) {
  const int v = node.branchVar;
  if (v < 1 || v > node.graph.numVertices) {
    return 0;
  }
  nodes_.push_back(Subproblem(node, v, 1));
  nodes_.push_front(Subproblem(node, v, 0));
  return 2;
}

double NodeQueue::bound(int lowerBound) const {
  double best = kNoBound;
  bool found = false;
  for (const Subproblem& node : nodes_) {
    if (node.upperBound >= lowerBound && (!found || node.upperBound > best)) {
      best = node.upperBound;
      found = true;
    }
  }
  return best;
}
