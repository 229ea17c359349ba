#include "driver/NodeQueue.h"

#include <cmath>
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

const Subproblem& NodeQueue::front() const {
  if (nodes_.empty()) {
    throw std::invalid_argument("front: the queue is empty");
  }
  return nodes_.front();
}

Subproblem NodeQueue::takeFront() {
  Subproblem node = front();
  nodes_.pop_front();
  return node;
}

namespace {

bool isBranchingVertex(const Subproblem& node) {
  return node.branchVar >= 1 && node.branchVar <= node.graph.numVertices;
}

}  // namespace

int NodeQueue::branch(Subproblem& node) {
  if (!isBranchingVertex(node)) {
    return 0;
  }
  nodes_.push_back(Subproblem(node, node.branchVar, 1));
  nodes_.push_front(node.childWithoutBranchVertex());
  return 2;
}

int NodeQueue::branchKeepingTakenChild(Subproblem& node) {
  if (!isBranchingVertex(node)) {
    throw std::invalid_argument("branchKeepingTakenChild: the branching vertex is not a vertex");
  }
  nodes_.push_front(node.childWithoutBranchVertex());
  return 2;
}

double NodeQueue::bound(int lowerBound) const {
  const std::optional<double> largest = largestBound();
  return largest && *largest >= lowerBound ? *largest : kNoBound;
}

std::optional<double> NodeQueue::largestBound() const {
  std::optional<double> largest;
  for (const Subproblem& node : nodes_) {
    // A bound that is not a number bounds nothing.
    if (std::isnan(node.upperBound)) {
      continue;
    }
    if (!largest || node.upperBound > *largest) {
      largest = node.upperBound;
    }
  }
  return largest;
}

const std::list<Subproblem>& NodeQueue::nodes() const { return nodes_; }
