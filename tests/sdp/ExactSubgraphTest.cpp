#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "bnb/Params.h"
#include "sdp/BoundComputationExactSubgraph.h"
#include "support/Fixtures.h"

namespace {

constexpr double kTol = 1e-5;

using Sets = std::vector<std::vector<int>>;

class ExactSubgraphTest : public ::testing::Test {
 protected:
  void SetUp() override { read_params(); }

  static double theta(Graph& g) {
    BoundComputationTheta theta;
    const NodeBound result = theta.getUpperBound(&g, 0);
    EXPECT_TRUE(result.proven());
    const double bound = result.bound;
    return bound;
  }

  static double exact(Graph& g, std::map<int, int> counts) {
    params.subgraphCounts = std::move(counts);
    BoundComputationExactSubgraph exact;
    const NodeBound result = exact.getUpperBound(&g, 0);
    EXPECT_TRUE(result.proven());
    const double bound = result.bound;
    const int branchVar = result.branchVertex;
    EXPECT_GE(branchVar, 1);
    EXPECT_LE(branchVar, g.numVertices);
    EXPECT_TRUE(exact.vectorIsSet);
    return bound;
  }
};

TEST_F(ExactSubgraphTest, StableSetsOfSmallSubgraphs) {
  // Local numbers 5, 2, 7 at positions 1, 2, 3; only 2 and 7 are adjacent.
  const int n = 7;
  std::vector<int> adjacency(n * n, 0);
  adjacency[(2 - 1) * n + (7 - 1)] = adjacency[(7 - 1) * n + (2 - 1)] = 1;
  std::vector<int> clique(n * n, 1);
  std::vector<int> none(n * n, 0);
  struct Case {
    std::vector<int> subgraph;
    std::vector<int>* adjacency;
    Sets expected;
  };
  std::vector<Case> cases = {
      {{4}, &adjacency, {{}, {1}}},
      {{1, 2, 3}, &clique, {{}, {3}, {2}, {1}}},
      {{1, 2, 3}, &none, {{}, {3}, {2}, {3, 2}, {1}, {3, 1}, {2, 1}, {3, 2, 1}}},
      {{5, 2, 7}, &adjacency, {{}, {3}, {2}, {1}, {3, 1}, {2, 1}}},
      {{}, &none, {{}}},
  };
  BoundComputationExactSubgraph exact;
  for (Case& c : cases)
    EXPECT_EQ(exact.getStableSets(c.subgraph, c.adjacency->data(), n), c.expected);
}

TEST_F(ExactSubgraphTest, BetweenAlphaAndTheta) {
  for (const fixtures::KnownGraph& known : fixtures::knownGraphs()) {
    Graph g = fixtures::makeGraph(known.numVertices, known.edges);
    double bound = exact(g, {{3, 20}, {4, 20}, {5, 10}});
    EXPECT_GE(bound, known.alpha - kTol) << known.name;
    EXPECT_LE(bound, theta(g) + kTol) << known.name;
  }
}

// Orders not below the vertex count are skipped and a count of 0 adds
// nothing: the bound is theta.
TEST_F(ExactSubgraphTest, SkippedOrdersLeaveTheta) {
  Graph c7 = fixtures::cycle(7);
  EXPECT_NEAR(exact(c7, {{3, 0}, {7, 50}, {8, 50}}), theta(c7), kTol);
  Graph p3 = fixtures::path(3);
  EXPECT_NEAR(exact(p3, {{3, 500}, {4, 500}, {5, 500}}), 2.0, kTol);
}

// Every 6-vertex subset of C7 induces a path on 6 vertices, so every draw is
// the same constraint up to rotation, and one draw already cuts theta(C7) =
// 3.3177 down to 3.111; all seven subsets together give alpha = 3.
TEST_F(ExactSubgraphTest, StrictlyBelowThetaOnC7) {
  Graph c7 = fixtures::cycle(7);
  double bound = exact(c7, {{6, 60}});
  EXPECT_LT(bound, theta(c7) - 1e-3);
  EXPECT_GE(bound, 3.0 - kTol);
}

TEST_F(ExactSubgraphTest, RepeatedEdgeAndLoopGiveTheSimpleGraphsBound) {
  std::vector<Edge> edges = fixtures::cycleEdges(7);
  edges.push_back({4, 3});
  edges.push_back({6, 6});
  Graph withLoop = fixtures::makeGraph(7, edges);
  Graph simple = fixtures::cycle(7);
  // With every 6-subset drawn the bound no longer depends on the draws.
  EXPECT_NEAR(exact(withLoop, {{6, 100}}), exact(simple, {{6, 100}}), 1e-4);
}

}  // namespace
