/*
 * Tests the rules by which search nodes are dropped, sent out and ordered. The pruning functions
 * compare an upper bound with the incumbent size lb, and the queue tests follow a node from
 * branching to its children and the overall bound.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bnb/Pruning.h"
#include "driver/NodeQueue.h"
#include "support/Fixtures.h"

namespace {

struct BoundCase {
  double upperBound;
  int lb;
  bool pruned;
};

// A stable set has whole size, so beating lb = 7 takes 8, and the threshold is 7.99999. Hence
// 7.999995 is kept and 7.999985 pruned.
TEST(Pruning, WorkerThresholdIsLbPlusOneLessTolerance) {
  const std::vector<BoundCase> cases = {
      {7.999995, 7, false}, {7.999985, 7, true}, {7.99999, 7, false}, {8.0, 7, false},
      {7.5, 7, true},       {0.99999, 0, false}, {0.99998, 0, true},
  };
  for (const BoundCase& c : cases) {
    EXPECT_EQ(cannotImprove(c.upperBound, c.lb), c.pruned) << c.upperBound << " vs lb " << c.lb;
  }
  EXPECT_EQ(improvementThreshold(7), 8.0 - 0.00001);
  // The threshold is exact at the boundary: a bound equal to it is kept.
  EXPECT_FALSE(cannotImprove(improvementThreshold(41), 41));
}

TEST(Pruning, OnlyALargerStableSetIsReported) {
  EXPECT_TRUE(improvesOn(8, 7));
  EXPECT_FALSE(improvesOn(7, 7));
  EXPECT_FALSE(improvesOn(6, 7));
}

TEST(Pruning, MasterSendsOnlyNodesAboveTheIncumbent) {
  EXPECT_FALSE(worthDispatching(5.0, 5));
  EXPECT_TRUE(worthDispatching(5.5, 5));
  EXPECT_FALSE(worthDispatching(4.9, 5));
}

TEST(NodeQueue, ChildTakingTheVertexIsNextAndTheOtherWaitsAtTheFront) {
  Graph graph = fixtures::path(5);
  Subproblem root(graph);
  root.branchVar = 3;
  NodeQueue queue;
  queue.pushBack(root);
  Subproblem parent = queue.takeBack();
  Graph pair = fixtures::edgeless(2);
  queue.pushBack(Subproblem(pair));
  // On the path 1-2-3-4-5, taking vertex 3 also removes 2 and 4 and leaves two vertices, while
  // dropping it leaves four. The unrelated pair must come out between these children.
  EXPECT_EQ(queue.branch(parent), 2);
  ASSERT_EQ(queue.size(), 3u);

  Subproblem taken = queue.takeBack();
  EXPECT_EQ(taken.stableSet, std::set<int>({3}));
  EXPECT_EQ(taken.graph.numVertices, 2);
  Subproblem next = queue.takeBack();
  EXPECT_EQ(next.graph.numVertices, 2);
  EXPECT_TRUE(next.stableSet.empty());
  Subproblem removed = queue.takeBack();
  EXPECT_TRUE(removed.stableSet.empty());
  EXPECT_EQ(removed.graph.numVertices, 4);
  EXPECT_EQ(removed.depth, 1);
  EXPECT_TRUE(queue.empty());
}

// Covers a fresh node and branchVar 6 in a graph of five vertices; both add no child.
TEST(NodeQueue, NodeWithoutABranchingVertexIsALeaf) {
  Graph empty = fixtures::edgeless(0);
  Subproblem node(empty);
  NodeQueue queue;
  EXPECT_EQ(queue.branch(node), 0);
  Graph graph = fixtures::cycle(5);
  Subproblem outOfRange(graph);
  outOfRange.branchVar = 6;
  EXPECT_EQ(queue.branch(outOfRange), 0);
  EXPECT_TRUE(queue.empty());
}

TEST(NodeQueue, BoundIsTheLargestQueuedBoundNotBelowTheIncumbent) {
  Graph graph = fixtures::cycle(5);
  NodeQueue queue;
  EXPECT_EQ(queue.bound(0), kNoBound);
  for (double b : {6.5, 9.25, 4.0, 7.0}) {
    Subproblem node(graph);
    node.upperBound = b;
    queue.pushBack(node);
  }
  EXPECT_EQ(queue.bound(5), 9.25);
  EXPECT_EQ(queue.bound(9), 9.25);
  EXPECT_EQ(queue.bound(4), 9.25);
  // All queued bounds lie below 10, so the result is the same as for an empty queue.
  EXPECT_EQ(queue.bound(10), kNoBound);
  EXPECT_EQ(kNoBound, 2147483647.0);
}

}  // namespace
