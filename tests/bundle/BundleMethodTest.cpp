#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bnb/Params.h"
#include "bundle/BundleMethod.h"
#include "bundle/SubgraphEncoding.h"
#include "support/Fixtures.h"

namespace {

using Vec = std::vector<double>;

// A real oracle and master over the 3-subsets of a small graph, and the
// outputs of one run.
class BundleIteration : public testing::Test {
 protected:
  void SetUp() override { read_params(); }

  void prepare(Graph g, int numSubgraphs) {
    graph = g;
    encoding =
        bundletest::encode(graph, bundletest::firstSubsets(graph.numVertices, 3, numSubgraphs));
  }

  int run(double u, const BundleStopRule& stopRule = BundleStopRule{}) {
    ExactSubgraphOracle oracle(&graph, encoding.subgraphs, encoding.tI, encoding.bI,
                               encoding.yNeeded, encoding.DI);
    BundleMasterProblem master(encoding.tI, encoding.bI, encoding.DI);
    master.settings = masterSettings;
    Vec start(encoding.sumB(), 0.0);
    return BundleMethod::minimizeLagrangianDual(oracle, master, start, u, stopRule, bound, center,
                                                gradient, primal, runStats);
  }

  const BundleRunStats& stats() const { return runStats; }

  Graph graph;
  bundletest::SubgraphEncoding encoding;
  MasterProblemSettings masterSettings;
  BundleRunStats runStats;
  double bound = -1.0;
  Vec center{-1.0}, gradient{-1.0}, primal{-1.0};
};

TEST_F(BundleIteration, WithoutIterationsTheStartPointCarriesTheBound) {
  prepare(fixtures::cycle(7), 4);
  params.bundleMaxIterations = 0;
  ASSERT_EQ(run(1.0), 0);
  EXPECT_EQ(stats().oracleCalls, 1);
  EXPECT_EQ(stats().iterations, 0);

  ExactSubgraphOracle oracle(&graph, encoding.subgraphs, encoding.tI, encoding.bI, encoding.yNeeded,
                             encoding.DI);
  double stableSetValue = 0.0, sdpValue = 0.0, sdpBound = 0.0;
  Vec subgradient, startPrimal;
  ASSERT_EQ(oracle.oracle(Vec(encoding.sumB(), 0.0), stableSetValue, sdpValue, sdpBound,
                          subgradient, startPrimal),
            0);
  EXPECT_EQ(bound, sdpBound + stableSetValue);
  EXPECT_NEAR(bound, sdpValue + stableSetValue, 1e-6);
  EXPECT_EQ(center, Vec(encoding.sumB(), 0.0));
  ASSERT_EQ(primal.size(), startPrimal.size());
  for (size_t i = 0; i < primal.size(); ++i) EXPECT_NEAR(primal[i], startPrimal[i], 1e-6);
  ASSERT_EQ(gradient.size(), subgradient.size());
}

// theta(C7) = 3.3177 at the start point: a threshold above it prunes there;
// one below it lets the run go on, and with the extrapolation on, a
// threshold far below the reachable bounds ends the run early.
TEST_F(BundleIteration, StopRuleDecidesWhenTheRunEnds) {
  prepare(fixtures::cycle(7), 20);
  params.bundleMaxIterations = 15;
  params.bundleTolerance = 0.0;
  ASSERT_EQ(run(1.0, BundleStopRule{3.4, 0, 1.0}), 0);
  EXPECT_EQ(stats().stop, BundleStop::Pruned);
  EXPECT_EQ(stats().oracleCalls, 1);
  EXPECT_LT(bound, 3.4);

  ASSERT_EQ(run(1.0, BundleStopRule{1.0, 0, 1.0}), 0);
  const int fullIterations = stats().iterations;
  EXPECT_GT(fullIterations, 2);
  EXPECT_NE(stats().stop, BundleStop::Pruned);

  ASSERT_EQ(run(1.0, BundleStopRule{1.0, 2, 1.0}), 0);
  EXPECT_EQ(stats().stop, BundleStop::Hopeless);
  EXPECT_LT(stats().iterations, fullIterations);
  EXPECT_GE(bound, 3.0);
}

// The bound is the smallest proven bound of the run, which never rises.
TEST_F(BundleIteration, BoundIsTheSmallestProvenBoundOfTheRun) {
  prepare(fixtures::cycle(7), 20);
  params.bundleMaxIterations = 8;
  ASSERT_EQ(run(0.5), 0);
  const auto& records = stats().records;
  ASSERT_FALSE(records.empty());
  double previous = stats().startBound;
  for (const BundleIterationRecord& r : records) {
    EXPECT_LE(r.provenBound, previous);
    previous = r.provenBound;
  }
  EXPECT_EQ(bound, records.back().provenBound);
  EXPECT_GE(bound, 3.0);
}

// The trace of a run checked against the bundle's rules: the centre's element
// is never dropped and stays last, the size never exceeds the iteration
// limit, and the weight stays positive and finite.
TEST_F(BundleIteration, BundleKeepsTheCentreAndRespectsTheIterationLimit) {
  prepare(fixtures::cycle(7), 20);
  params.bundleMaxIterations = 8;
  ASSERT_EQ(run(0.5), 0);
  const auto& records = stats().records;
  ASSERT_FALSE(records.empty());
  EXPECT_LE(records.size(), 8u);
  std::vector<int> previous{0};
  int previousCentre = 0;
  for (size_t W = 0; W < records.size(); ++W) {
    const BundleIterationRecord& r = records[W];
    EXPECT_EQ(r.alpha.size(), previous.size()) << W;
    EXPECT_LE(r.bundleOrigins.size(), 8u);
    EXPECT_TRUE(std::isfinite(r.weightAfter) && r.weightAfter > 0.0) << W;
    EXPECT_NE(std::find(r.bundleOrigins.begin(), r.bundleOrigins.end(), previousCentre),
              r.bundleOrigins.end())
        << "centre of iteration " << W << " dropped";
    if (W + 1 < records.size()) {
      EXPECT_EQ(r.bundleOrigins.back(), r.centerOrigin) << W;
    }
    previous = r.bundleOrigins;
    previousCentre = r.centerOrigin;
  }
  EXPECT_EQ(stats().oracleCalls, stats().iterations + 1);
  const auto serious = std::count_if(records.begin(), records.end(),
                                     [](const BundleIterationRecord& r) { return r.serious; });
  EXPECT_GT(serious, 0);
  EXPECT_LT(serious, static_cast<long>(records.size()));
}

// With a heavy weight the first steps are short and serious. The first one
// leaves u alone (d is still 0); each later one with sufficient decrease,
// before any null step, lowers it tenfold since uInterp is still 0.
TEST_F(BundleIteration, SeriousStepsBeforeAnyNullStepLowerTheWeightTenfold) {
  prepare(fixtures::cycle(7), 8);
  params.bundleMaxIterations = 5;
  params.bundleTolerance = 0.0;
  ASSERT_EQ(run(200.0), 0);
  const auto& records = stats().records;
  ASSERT_GE(records.size(), 2u);
  ASSERT_TRUE(records[0].serious);
  EXPECT_EQ(records[0].weightAfter, records[0].weightBefore);
  EXPECT_EQ(records[0].counterAfter, 1);
  int lowered = 0;
  for (size_t W = 1; W < records.size() && records[W].serious; ++W) {
    const BundleIterationRecord& r = records[W];
    if (r.trialValue <= r.centerValue - 0.5 * r.predictedDecrease) {
      EXPECT_DOUBLE_EQ(r.weightAfter, 0.1 * r.weightBefore) << W;
      ++lowered;
    }
  }
  EXPECT_GT(lowered, 0);
}

// The master problem only places the trial points: with either solver the
// run's bound is a certified one of the same quality, the first-order
// solver's multipliers lie on the simplex, and its start from the previous
// iteration's solution saves gradient evaluations.
TEST_F(BundleIteration, EitherMasterSolverGivesTheSameKindOfBound) {
  struct Case {
    std::string name;
    Graph graph;
    int subgraphs;
  };
  for (const Case& c : {Case{"C7", fixtures::cycle(7), 20},
                        Case{"G(12, 0.3)", fixtures::randomGraph(12, 0.3, 4), 40}}) {
    SCOPED_TRACE(c.name);
    prepare(c.graph, c.subgraphs);
    params.bundleMaxIterations = 12;
    const int alpha = fixtures::stabilityNumber(graph);
    masterSettings = MasterProblemSettings{};
    masterSettings.solver = MasterSolver::InteriorPoint;
    ASSERT_EQ(run(0.5), 0);
    const double interiorPointBound = bound;
    EXPECT_EQ(stats().masterGradientEvaluations, 0);

    masterSettings.solver = MasterSolver::FirstOrder;
    ASSERT_EQ(run(0.5), 0);
    const double firstOrderBound = bound;
    const int warmEvaluations = stats().masterGradientEvaluations;
    EXPECT_EQ(stats().masterFallbacks, 0);
    for (const BundleIterationRecord& r : stats().records) {
      double sum = 0.0;
      for (double a : r.alpha) {
        EXPECT_GE(a, 0.0);
        sum += a;
      }
      EXPECT_NEAR(sum, 1.0, 1e-12);
    }
    masterSettings.warmStart = false;
    ASSERT_EQ(run(0.5), 0);
    const int coldEvaluations = stats().masterGradientEvaluations;

    EXPECT_GE(firstOrderBound, alpha - 1e-6);
    EXPECT_GE(interiorPointBound, alpha - 1e-6);
    EXPECT_NEAR(firstOrderBound, interiorPointBound, 2e-4 * interiorPointBound);
    EXPECT_GT(warmEvaluations, 0);
    EXPECT_LT(warmEvaluations, coldEvaluations);
  }
}

}  // namespace
