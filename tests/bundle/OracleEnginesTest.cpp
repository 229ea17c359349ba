/*
 * Checks the first-order SDP engine behind the exact subgraph oracle, with the CSDP engine as the
 * reference for values, subgradients and theta. An oracle is built on one graph and one engine,
 * called at a multiplier vector, and its outputs are gathered into one record for comparison. An
 * oracle carries state between calls, namely its last solution and a pending decision threshold,
 * so the tests choose deliberately between reusing one and building a new one. Process-wide
 * iteration counts show which engine really did the work. The last test runs the whole bundle
 * method on the first-order engine and compares its bound with the stability number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bnb/Params.h"
#include "bundle/BoundComputationBundle.h"
#include "bundle/SubgraphEncoding.h"
#include "conic/firstorder/FirstOrderBackend.h"
#include "run/ProcessState.h"
#include "sdp/ExactSubgraphOracle.h"
#include "support/Fixtures.h"

namespace {

using Vec = std::vector<double>;

// The status starts at 99 so that a record nobody filled in cannot pass for a successful solve,
// which is 0.
struct Evaluation {
  int status = 99;
  double stableSetValue = 0.0;
  double sdpValue = 0.0;
  double sdpBound = 0.0;
  Vec subgradient;
  Vec primal;
  // Of the first-order engine: none when CSDP solved.
  long long firstOrderIterations = 0;
};

// The iteration counter is shared by the whole process, so the count of this call is the
// difference taken around it. Another first-order solve running at the same time would be counted
// too.
Evaluation evaluate(ExactSubgraphOracle& oracle, const Vec& y) {
  Evaluation result;
  const long long before = conic::FirstOrderBackend::totalIterations();
  result.status = oracle.oracle(y, result.stableSetValue, result.sdpValue, result.sdpBound,
                                result.subgradient, result.primal);
  result.firstOrderIterations = conic::FirstOrderBackend::totalIterations() - before;
  return result;
}

// The graph comes in by non-const reference because the oracle is given its address; a by-value
// parameter would be gone once this function returns. Keep the graph alive as long as the oracle.
ExactSubgraphOracle oracleOn(conic::SdpEngine engine, Graph& graph,
                             const bundletest::SubgraphEncoding& e) {
  ExactSubgraphOracle oracle(&graph, e.subgraphs, e.tI, e.bI, e.yNeeded, e.DI);
  oracle.useEngine(engine);
  return oracle;
}

constexpr conic::SdpEngine kCsdp = conic::SdpEngine::Csdp;
constexpr conic::SdpEngine kFirstOrder = conic::SdpEngine::FirstOrder;

// The fixed seed makes the draw repeatable, with entries between -scale and scale. The
// distribution's algorithm is left to the standard library, so another library may produce other
// numbers from the same seed.
Vec randomMultipliers(int size, double scale, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> draw(-scale, scale);
  Vec y(size);
  for (double& value : y) value = draw(generator);
  return y;
}

struct GraphCase {
  std::string name;
  Graph graph;
  int subsetSize;
  int subgraphs;
};

// The order matters: the warm start test picks its graph by index 2, the random graph on 14
// vertices.
std::vector<GraphCase> graphCases() {
  return {
      {"C7", fixtures::cycle(7), 3, 20},
      {"Petersen", fixtures::petersen(), 4, 30},
      {"G(14, 0.3)", fixtures::randomGraph(14, 0.3, 7), 3, 40},
      {"G(16, 0.5)", fixtures::randomGraph(16, 0.5, 3), 4, 40},
  };
}

class OracleEngines : public testing::Test {
 protected:
  void SetUp() override { read_params(); }
};

// At generic multipliers the maximiser is unique, so both engines must give
// the same value and subgradient; the first-order engine's certified part is
// proven, so it never falls below CSDP's optimum.
TEST_F(OracleEngines, FirstOrderOracleAgreesWithCsdp) {
  for (GraphCase c : graphCases()) {
    const auto encoding = bundletest::encode(
        c.graph, bundletest::firstSubsets(c.graph.numVertices, c.subsetSize, c.subgraphs));
    ExactSubgraphOracle csdp = oracleOn(kCsdp, c.graph, encoding);
    ExactSubgraphOracle firstOrder = oracleOn(kFirstOrder, c.graph, encoding);
    for (std::uint32_t seed : {1u, 2u}) {
      const Vec y = randomMultipliers(encoding.sumB(), 0.05, seed);
      const std::string name = c.name + " seed " + std::to_string(seed);
      const Evaluation reference = evaluate(csdp, y);
      const Evaluation result = evaluate(firstOrder, y);
      ASSERT_EQ(reference.status, 0) << name;
      ASSERT_EQ(result.status, 0) << name;
      // These two counts prove that the engines were not swapped and that the first-order oracle
      // did not merely hand the solve to CSDP, which would make the comparison below empty.
      EXPECT_EQ(reference.firstOrderIterations, 0) << name;
      EXPECT_GT(result.firstOrderIterations, 0) << name;
      EXPECT_EQ(result.stableSetValue, reference.stableSetValue) << name;
      // The tolerance is relative with an offset of one: for a value of 4 it is 1e-4 * 5 = 5e-4.
      EXPECT_NEAR(result.sdpValue, reference.sdpValue, 1e-4 * (1.0 + reference.sdpValue)) << name;
      // The small slack allows for CSDP's own rounding, as its optimum is itself numerical. The
      // upper limit on the next line keeps a valid but uselessly weak bound from passing.
      EXPECT_GE(result.sdpBound, reference.sdpValue - 1e-7) << name;
      EXPECT_LE(result.sdpBound, reference.sdpValue + 1e-3) << name;
      ASSERT_EQ(result.subgradient.size(), reference.subgradient.size()) << name;
      double largest = 0.0;
      for (size_t i = 0; i < result.subgradient.size(); ++i)
        largest = std::max(largest, std::fabs(result.subgradient[i] - reference.subgradient[i]));
      EXPECT_LT(largest, 1e-2) << name;
    }
  }
}

// One oracle follows a path of multipliers, each call starting from the end
// of the previous one; a fresh oracle per point gives the same values.
TEST_F(OracleEngines, WarmStartedCallsMatchColdOnes) {
  GraphCase c = graphCases()[2];
  const auto encoding = bundletest::encode(
      c.graph, bundletest::firstSubsets(c.graph.numVertices, c.subsetSize, c.subgraphs));
  ExactSubgraphOracle warm = oracleOn(kFirstOrder, c.graph, encoding);
  const Vec direction = randomMultipliers(encoding.sumB(), 0.05, 5);
  // The path starts at zero multipliers, where the warm oracle has no previous solution either.
  // Later points scale the same direction, so at step 0.2 no entry exceeds 0.01 in size.
  for (double step : {0.0, 0.2, 0.4, 1.0}) {
    Vec y = direction;
    for (double& value : y) value *= step;
    // Built inside the loop so that it has no earlier solve to start from.
    ExactSubgraphOracle cold = oracleOn(kFirstOrder, c.graph, encoding);
    const Evaluation fromPrevious = evaluate(warm, y);
    const Evaluation fresh = evaluate(cold, y);
    ASSERT_EQ(fromPrevious.status, 0) << step;
    ASSERT_EQ(fresh.status, 0) << step;
    EXPECT_GT(fresh.firstOrderIterations, 0) << step;
    EXPECT_NEAR(fromPrevious.sdpValue, fresh.sdpValue, 1e-4 * (1.0 + fresh.sdpValue)) << step;
    EXPECT_GE(fromPrevious.sdpBound, fresh.sdpValue - 1e-4 * (1.0 + fresh.sdpValue)) << step;
  }
}

TEST_F(OracleEngines, ToleranceOutsideTheUnitIntervalIsRefused) {
  Graph graph = fixtures::cycle(5);
  const auto encoding = bundletest::encode(graph, bundletest::firstSubsets(5, 3, 2));
  ExactSubgraphOracle oracle = oracleOn(kFirstOrder, graph, encoding);
  // NaN needs its own case because comparisons with it are false, so a test for "too small or too
  // large" would let it through.
  for (double tolerance : {0.0, 1.0, -1e-5, std::nan("")})
    EXPECT_THROW(oracle.setFirstOrderTolerance(tolerance), std::invalid_argument) << tolerance;
}

// A theta solve that decides against a threshold: above theta it stops with
// a certified bound below the threshold, far below theta it stops loosely
// with a certified bound at or above theta, and within the loose level it
// runs to the oracle's accuracy (CSDP's optimum as the reference). A
// decision holds for one solve: the next call on the same oracle is theta
// to full accuracy again. CSDP, which knows no threshold, never stops early.
TEST_F(OracleEngines, ThetaDecisionStopsOnlyOnACertifiedBound) {
  const std::vector<std::pair<std::string, Graph>> graphs = {
      {"C9", fixtures::cycle(9)},
      {"Petersen", fixtures::petersen()},
      {"Paley(13)", fixtures::paley(13)},
      {"G(20, 0.3)", fixtures::randomGraph(20, 0.3, 7)},
      {"G(40, 0.5)", fixtures::randomGraph(40, 0.5, 7)},
  };
  // Without subgraphs there are no multipliers, so the oracle is called with an empty vector and
  // its SDP value is theta itself.
  const bundletest::SubgraphEncoding none;
  for (auto [name, graph] : graphs) {
    SCOPED_TRACE(name);
    ExactSubgraphOracle csdp = oracleOn(kCsdp, graph, none);
    const double theta = evaluate(csdp, {}).sdpValue;
    const double accuracy = 1e-4 * (1.0 + theta);
    struct Decision {
      double pruneBelow;
      double looseAbove;
      bool early;
    };
    // For theta = 4 the pairs are (4.3, 4.8), (3.0, 3.5) and (3.8, 4.3). In the first, a bound
    // below 4.3 can be certified; in the second, theta lies above the loose level 3.5; in the
    // third, theta lies between both numbers, so neither exit applies and the solve must run on.
    for (const Decision& d :
         {Decision{theta + 0.3, theta + 0.8, true}, Decision{theta - 1.0, theta - 0.5, true},
          Decision{theta - 0.2, theta + 0.3, false}}) {
      SCOPED_TRACE("threshold theta " + std::to_string(d.pruneBelow - theta));
      ExactSubgraphOracle firstOrder = oracleOn(kFirstOrder, graph, none);
      // The decision has to be set before the solve it governs. The oracle is new for each pair,
      // so no earlier solution shortens the run.
      firstOrder.decideNextSolve(d.pruneBelow, d.looseAbove);
      const Evaluation decided = evaluate(firstOrder, {});
      ASSERT_EQ(decided.status, 0);
      EXPECT_EQ(firstOrder.lastSolveStoppedEarly(), d.early);
      EXPECT_GE(decided.sdpBound, theta - 1e-7);
      if (d.pruneBelow > theta) EXPECT_LT(decided.sdpBound, d.pruneBelow);
      if (!d.early) EXPECT_LE(decided.sdpBound, theta + accuracy);
      // No new decision is set here, so a leftover one would show up as an early stop or a loose
      // bound.
      const Evaluation again = evaluate(firstOrder, {});
      ASSERT_EQ(again.status, 0);
      EXPECT_FALSE(firstOrder.lastSolveStoppedEarly());
      EXPECT_GE(again.sdpBound, theta - 1e-7);
      EXPECT_LE(again.sdpBound, theta + accuracy);
      csdp.decideNextSolve(d.pruneBelow, d.looseAbove);
      EXPECT_GE(evaluate(csdp, {}).sdpBound, theta - 1e-7);
      EXPECT_FALSE(csdp.lastSolveStoppedEarly());
    }
    ExactSubgraphOracle oracle = oracleOn(kFirstOrder, graph, none);
    // A loose level below the pruning threshold is refused, and so is a NaN threshold.
    EXPECT_THROW(oracle.decideNextSolve(theta, theta - 0.1), std::invalid_argument);
    EXPECT_THROW(oracle.decideNextSolve(std::nan(""), theta), std::invalid_argument);
  }
}

// The bound of a whole bundle run on the first-order oracle is proven: never
// below the stability number.
TEST_F(OracleEngines, BundleBoundOnTheFirstOrderOracleIsAtLeastAlpha) {
  struct Case {
    std::string name;
    Graph graph;
  };
  const std::vector<Case> cases = {
      {"C5", fixtures::cycle(5)},
      {"C7", fixtures::cycle(7)},
      {"Paley(13)", fixtures::paley(13)},
      {"G(14, 0.3)", fixtures::randomGraph(14, 0.3, 7)},
      {"G(18, 0.4)", fixtures::randomGraph(18, 0.4, 2)},
  };
  params.subgraphCounts = {{3, 20}, {4, 20}, {5, 20}};
  params.bundleMaxIterations = 12;
  BundleSettings settings;
  settings.oracleEngine = conic::SdpEngine::FirstOrder;
  for (Case c : cases) {
    BoundComputationBundle bundle({}, settings);
    const long long before = conic::FirstOrderBackend::totalIterations();
    const NodeBound result = bundle.getUpperBound(&c.graph, 0);
    ASSERT_TRUE(result.proven()) << c.name;
    const double bound = result.bound;
    // A bound alone would not show which engine produced it, so the counter must have moved during
    // the run.
    EXPECT_GT(conic::FirstOrderBackend::totalIterations(), before) << c.name;
    // No slack is granted, since a proven bound may not fall below the stability number even by
    // rounding.
    EXPECT_GE(bound, fixtures::stabilityNumber(c.graph)) << c.name;
    // More than one oracle call means the run got past its start point, so the bound was tested
    // with nonzero iterations behind it.
    EXPECT_GT(bundle.lastRunStats().oracleCalls, 1) << c.name;
  }
}

}  // namespace
