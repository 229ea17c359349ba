#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "bnb/Params.h"
#include "sdp/BoundComputationTheta.h"
#include "support/Fixtures.h"
#include "support/ReferenceRounding.h"

namespace {

constexpr double kTol = 1e-5;

double oddCycleTheta(int n) {
  double c = std::cos(M_PI / n);
  return n * c / (1 + c);
}

// Every vertex outside `set` has a neighbour inside: the set is maximal.
bool isMaximal(const Graph& g, const std::vector<int>& set) {
  std::vector<bool> in(g.numVertices + 1, false), covered(g.numVertices + 1, false);
  for (int v : set) in[v] = covered[v] = true;
  for (const Edge& e : g.edges) {
    if (in[e.vertex1]) covered[e.vertex2] = true;
    if (in[e.vertex2]) covered[e.vertex1] = true;
  }
  for (int v = 1; v <= g.numVertices; ++v)
    if (!covered[v]) return false;
  return true;
}

class ThetaTest : public ::testing::Test {
 protected:
  void SetUp() override { read_params(); }
};

TEST_F(ThetaTest, MatchesClosedForms) {
  struct Case {
    const char* name;
    Graph graph;
    double theta;
  };
  std::vector<Case> cases = {
      {"C5", fixtures::cycle(5), std::sqrt(5.0)},
      {"C7", fixtures::cycle(7), oddCycleTheta(7)},
      {"C9", fixtures::cycle(9), oddCycleTheta(9)},
      {"Petersen", fixtures::petersen(), 4.0},
      {"Paley13", fixtures::paley(13), std::sqrt(13.0)},
      {"K6", fixtures::complete(6), 1.0},
  };
  EXPECT_NEAR(oddCycleTheta(7), 3.317667, 1e-6);
  EXPECT_NEAR(oddCycleTheta(9), 4.360090, 1e-6);
  for (Case& c : cases) {
    BoundComputationTheta theta;
    const NodeBound result = theta.getUpperBound(&c.graph, 0);
    ASSERT_TRUE(result.proven()) << c.name;
    const double bound = result.bound;
    const int branchVar = result.branchVertex;
    EXPECT_NEAR(bound, c.theta, kTol) << c.name;
    EXPECT_GE(branchVar, 1) << c.name;
    EXPECT_LE(branchVar, c.graph.numVertices) << c.name;
    EXPECT_TRUE(theta.vectorIsSet) << c.name;
    ASSERT_EQ(theta.solutionVector.size(), std::size_t(c.graph.numVertices)) << c.name;
  }
}

TEST_F(ThetaTest, EdgelessGraphHasThetaNAndUnitVector) {
  Graph g = fixtures::edgeless(5);
  BoundComputationTheta theta;
  const NodeBound result = theta.getUpperBound(&g, 0);
  ASSERT_TRUE(result.proven());
  const double bound = result.bound;
  EXPECT_NEAR(bound, 5.0, kTol);
  for (float v : theta.solutionVector) EXPECT_NEAR(v, 1.0, 1e-5);
  std::vector<int> set;
  theta.getStableSetBasedOnVector(&g, set);
  EXPECT_EQ(set.size(), 5u);
}

// Loops constrain a stable set nowhere else in the search, and a repeated
// edge is the same edge: both must leave the bound of the simple graph, in
// either SDP engine.
TEST_F(ThetaTest, RepeatedEdgeAndLoopGiveTheSimpleGraphsBound) {
  std::vector<Edge> edges = fixtures::cycleEdges(5);
  edges.push_back({2, 1});
  edges.push_back(edges[0]);
  edges.push_back({3, 3});
  Graph g = fixtures::makeGraph(5, edges);
  for (conic::SdpEngine engine : {conic::SdpEngine::Csdp, conic::SdpEngine::FirstOrder}) {
    const char* name = conic::sdpEngineName(engine);
    ThetaSettings settings;
    settings.engine = engine;
    BoundComputationTheta theta(settings);
    const NodeBound result = theta.getUpperBound(&g, 0);
    ASSERT_TRUE(result.proven()) << name;
    const double bound = result.bound;
    EXPECT_NEAR(bound, std::sqrt(5.0), kTol) << name;
    EXPECT_EQ(theta.startFigures().coldSolves, engine == conic::SdpEngine::FirstOrder ? 1 : 0)
        << name;
  }
}

TEST_F(ThetaTest, EmptyGraphSolvesNothingAndChangesNothing) {
  Graph g = fixtures::makeGraph(0, {});
  BoundComputationTheta theta;
  const NodeBound result = theta.getUpperBound(&g, 0);
  EXPECT_TRUE(result.proven());
  // +inf: nothing beyond the node's own bound, which the node keeps.
  EXPECT_EQ(result.bound, std::numeric_limits<double>::infinity());
  EXPECT_EQ(result.branchVertex, 0);
  int lowerBound = 2;
  int x = -7;
  EXPECT_EQ(theta.getLowerBound(&g, lowerBound, &x), 0);
  EXPECT_EQ(lowerBound, 2);
  EXPECT_EQ(x, -7);
  EXPECT_TRUE(theta.firstLowerBoundCall);
}

// Rounding of the theta vector and of random vectors returns maximal stable
// sets (of the theta vector, the set the edge-scanning greedy takes), and
// getLowerBound's indicator agrees with the size it reports.
TEST_F(ThetaTest, RoundingReturnsMaximalStableSets) {
  for (const fixtures::KnownGraph& known : fixtures::knownGraphs()) {
    Graph g = fixtures::makeGraph(known.numVertices, known.edges);
    BoundComputationTheta theta;
    const NodeBound result = theta.getUpperBound(&g, 0);
    ASSERT_TRUE(result.proven()) << known.name;
    const double bound = result.bound;
    EXPECT_GE(bound, known.alpha - kTol) << known.name;
    std::vector<int> set;
    theta.getStableSetBasedOnVector(&g, set);
    EXPECT_EQ(set, reference::roundingByValue(g, theta.solutionVector)) << known.name;
    EXPECT_TRUE(fixtures::isStableSetOf(g, set)) << known.name;
    EXPECT_TRUE(isMaximal(g, set)) << known.name;

    BoundComputationTheta lower;
    int lowerBound = 0;
    std::vector<int> x(g.numVertices, -1);
    ASSERT_EQ(lower.getLowerBound(&g, lowerBound, x.data()), 0);
    std::vector<int> chosen;
    for (int v = 1; v <= g.numVertices; ++v)
      if (x[v - 1] == 1) chosen.push_back(v);
    EXPECT_EQ(static_cast<int>(chosen.size()), lowerBound) << known.name;
    EXPECT_TRUE(fixtures::isStableSetOf(g, chosen)) << known.name;
    EXPECT_TRUE(isMaximal(g, chosen)) << known.name;
    EXPECT_LE(lowerBound, known.alpha) << known.name;
  }
}

TEST_F(ThetaTest, BranchingRulesOnHandMadeVectors) {
  struct Case {
    int rule;
    std::vector<float> values;
    int expected;
  };
  const std::vector<float> odd = {0.1f, 0.1f, 0.35f, 0.6f, 0.1f, 0.9f, 0.2f};
  const std::vector<float> even = {0.1f, 0.1f, 0.35f, 0.6f, 0.1f, 0.9f};
  const std::vector<float> equal(4, 0.25f);
  std::vector<Case> cases = {
      {2, odd, 1},   // smallest, first of three ties
      {3, odd, 6},   // largest
      {4, odd, 3},   // nearest to the mean 0.3357
      {5, odd, 4},   // nearest to 0.5
      {6, odd, 7},   // median 0.2
      {6, even, 3},  // upper middle element 0.35
      {3, {0.5f, 0.9f, 0.9f}, 2},
      {5, {0.4f, 0.6f}, 1},
  };
  for (int rule = 2; rule <= 6; ++rule) cases.push_back({rule, equal, 1});
  for (const Case& c : cases) {
    params.branchingRule = c.rule;
    BoundComputationTheta theta;
    theta.solutionVector = c.values;
    int branchVar = 0;
    theta.setBranchVar(branchVar, static_cast<int>(c.values.size()));
    EXPECT_EQ(branchVar, c.expected) << "rule " << c.rule;
  }
  params.branchingRule = 1;
  BoundComputationTheta theta;
  theta.solutionVector = odd;
  for (int call = 0; call < 50; ++call) {
    int branchVar = 0;
    theta.setBranchVar(branchVar, 7);
    EXPECT_GE(branchVar, 1);
    EXPECT_LE(branchVar, 7);
  }
}

// Replays scripted sets through the virtual rounding step to observe how
// getLowerBound uses it.
class ScriptedRounding : public BoundComputationTheta {
 public:
  std::vector<std::vector<int>> script;
  std::vector<std::vector<float>> vectorsSeen;

  void getStableSetBasedOnVector(Graph*, std::vector<int>& stableSet) override {
    vectorsSeen.push_back(solutionVector);
    stableSet = script[(vectorsSeen.size() - 1) % script.size()];
  }
};

TEST_F(ThetaTest, FirstLowerBoundCallKeepsTheFirstLargestOfItsTrials) {
  Graph g = fixtures::path(4);
  params.roundingTrials = 3;
  ScriptedRounding rounding;
  rounding.script = {{1}, {1, 3}, {2}, {2, 4}};
  int lowerBound = 1;
  std::vector<int> x(4, -1);
  ASSERT_EQ(rounding.getLowerBound(&g, lowerBound, x.data()), 0);
  EXPECT_EQ(rounding.vectorsSeen.size(), 4u);
  EXPECT_EQ(lowerBound, 2);
  EXPECT_EQ(x, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_FALSE(rounding.firstLowerBoundCall);
  EXPECT_FALSE(rounding.vectorIsSet);
  for (const auto& v : rounding.vectorsSeen) {
    ASSERT_EQ(v.size(), 4u);
    for (float value : v) {
      EXPECT_GE(value, 0.0f);
      EXPECT_LE(value, 1.0f);
    }
  }

  // Later calls round once; a bound at least as large leaves x untouched.
  rounding.vectorsSeen.clear();
  rounding.script = {{1, 4}};
  lowerBound = 2;
  x.assign(4, -1);
  rounding.getLowerBound(&g, lowerBound, x.data());
  EXPECT_EQ(rounding.vectorsSeen.size(), 1u);
  EXPECT_EQ(lowerBound, 2);
  EXPECT_EQ(x, std::vector<int>(4, -1));
}

TEST_F(ThetaTest, LowerBoundRoundsTheStoredVectorOnceAfterAnUpperBound) {
  Graph g = fixtures::cycle(7);
  params.roundingTrials = 0;
  ScriptedRounding rounding;
  rounding.script = {{1}};
  int lowerBound = 0;
  std::vector<int> x(7, 0);
  rounding.getLowerBound(&g, lowerBound, x.data());  // uses up the first call
  const NodeBound result = rounding.getUpperBound(&g, 0);
  ASSERT_TRUE(result.proven());
  std::vector<float> stored = rounding.solutionVector;
  rounding.vectorsSeen.clear();
  rounding.getLowerBound(&g, lowerBound, x.data());
  ASSERT_EQ(rounding.vectorsSeen.size(), 1u);
  EXPECT_EQ(rounding.vectorsSeen[0], stored);
  EXPECT_TRUE(rounding.vectorIsSet);
}

}  // namespace
