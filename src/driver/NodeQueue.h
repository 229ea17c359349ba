#pragma once

#include <cstddef>
#include <list>
#include <optional>

#include "bnb/Subproblem.h"

// Stands for "no bound": the largest 32-bit signed integer as a double.
constexpr double kNoBound = 2147483647.0;

// The master's queue of open nodes. Nodes are taken from the back; the child
// that takes the branching vertex goes to the back (explored next, depth
// first), the child that removes it to the front.
class NodeQueue {
 public:
  bool empty() const;
  std::size_t size() const;
  void pushBack(const Subproblem& node);
  // Removes and returns the node at the back. The queue must not be empty.
  Subproblem takeBack();
  // The node at the front, and the same removed; the queue must not be empty.
  const Subproblem& front() const;
  Subproblem takeFront();

  // Queues both children of `node` on its branching vertex (the child that
  // removes it removes the vertex's orbit too, when the node names one: see
  // Subproblem::childWithoutBranchVertex) and returns the
  // number of nodes created. Design decision: a node whose branching vertex
  // is not one of its vertices (0 for a node without vertices) is a leaf and
  // creates none, since there is nothing left to branch on.
  int branch(Subproblem& node);
  // The same when a worker evaluates the child that takes the branching
  // vertex: only the child that removes it is queued (at the front).
  int branchKeepingTakenChild(Subproblem& node);

  // Largest upper bound among queued nodes that are not below `lowerBound`,
  // or kNoBound when there is none. Design decision: the largest, not the
  // smallest, such bound, because only the largest bounds the optimum of the
  // queued part of the tree from above.
  double bound(int lowerBound) const;
  // Largest upper bound of any queued node; none when the queue is empty.
  std::optional<double> largestBound() const;
  // Every queued node, front to back.
  const std::list<Subproblem>& nodes() const;

 private:
  std::list<Subproblem> nodes_;
};
