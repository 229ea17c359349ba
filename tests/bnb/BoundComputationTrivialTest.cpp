#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bnb/BoundComputationTrivial.h"
#include "support/Fixtures.h"

namespace {

// First fit on the path 1-2-3-4 finds {1, 3}; it replaces the bound and the
// vector only when it is larger than the bound the call starts from.
TEST(TrivialLowerBound, GreedySetOnAPathReplacesOnlyASmallerBound) {
  struct Case {
    int startBound;
    int bound;
    std::vector<int> x;
  };
  for (const Case& c : {Case{1, 2, {1, 0, 1, 0}}, Case{2, 2, {9, 9, 9, 9}}}) {
    SCOPED_TRACE("start bound " + std::to_string(c.startBound));
    BoundComputationTrivial trivial;
    Graph path = fixtures::path(4);
    int lowerBound = c.startBound;
    std::vector<int> x(4, 9);
    EXPECT_EQ(trivial.getLowerBound(&path, lowerBound, x.data()), 0);
    EXPECT_EQ(lowerBound, c.bound);
    EXPECT_EQ(x, c.x);
  }
}

// First fit in vertex order gives a maximal stable set: every vertex left
// out has a neighbour inside.
TEST(TrivialLowerBound, FindsAMaximalStableSetOnRandomGraphs) {
  BoundComputationTrivial trivial;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    Graph g = fixtures::randomGraph(12, 0.35, seed);
    int lowerBound = 0;
    std::vector<int> x(12, 0);
    ASSERT_EQ(trivial.getLowerBound(&g, lowerBound, x.data()), 0);
    std::vector<int> set;
    for (int v = 1; v <= 12; ++v) {
      if (x[v - 1] == 1) set.push_back(v);
    }
    EXPECT_EQ(static_cast<int>(set.size()), lowerBound) << "seed " << seed;
    EXPECT_TRUE(fixtures::isStableSetOf(g, set)) << "seed " << seed;
    EXPECT_LE(lowerBound, fixtures::stabilityNumber(g)) << "seed " << seed;
    for (int v = 1; v <= 12; ++v) {
      if (x[v - 1] == 1) continue;
      std::vector<int> bigger = set;
      bigger.push_back(v);
      EXPECT_FALSE(fixtures::isStableSetOf(g, bigger)) << "seed " << seed << " vertex " << v;
    }
  }
}

TEST(TrivialUpperBound, EmptyGraphGivesZeroAndNoBranchingVertex) {
  BoundComputationTrivial trivial;
  Graph empty;
  const NodeBound result = trivial.getUpperBound(&empty, 0);
  EXPECT_TRUE(result.proven());
  const double bound = result.bound;
  const int branchVar = result.branchVertex;
  EXPECT_EQ(bound, 0.0);
  EXPECT_EQ(branchVar, 0);
}

TEST(TrivialUpperBound, VertexCountAndABranchingVertexInRange) {
  BoundComputationTrivial trivial;
  Graph g = fixtures::cycle(7);
  for (int i = 0; i < 200; ++i) {
    const NodeBound result = trivial.getUpperBound(&g, 4);
    ASSERT_TRUE(result.proven());
    const double bound = result.bound;
    const int branchVar = result.branchVertex;
    EXPECT_EQ(bound, 7.0);
    EXPECT_GE(branchVar, 1);
    EXPECT_LE(branchVar, 7);
  }
}

TEST(TrivialIsStableSet, ChecksEdgesInBothOrientations) {
  BoundComputationTrivial trivial;
  Graph path = fixtures::path(4);
  std::vector<int> none;
  std::vector<int> two{2};
  EXPECT_TRUE(trivial.isStableSet(&path, &none, 3));
  EXPECT_FALSE(trivial.isStableSet(&path, &two, 3));
  EXPECT_FALSE(trivial.isStableSet(&path, &two, 1));
  EXPECT_TRUE(trivial.isStableSet(&path, &two, 4));
}

TEST(TrivialBounds, DeletionThroughEitherInterfaceDestroysTheObject) {
  std::unique_ptr<LowerBoundComputation> lower = std::make_unique<BoundComputationTrivial>();
  std::unique_ptr<UpperBoundComputation> upper = std::make_unique<BoundComputationTrivial>();
  Graph g = fixtures::path(3);
  int lowerBound = 0;
  std::vector<int> x(3, 0);
  EXPECT_EQ(lower->getLowerBound(&g, lowerBound, x.data()), 0);
  EXPECT_EQ(lowerBound, 2);
  const NodeBound result = upper->getUpperBound(&g, 0);
  EXPECT_TRUE(result.proven());
  const double bound = result.bound;
  EXPECT_EQ(bound, 3.0);
}

}  // namespace
