#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run/ProcessState.h"
#include "sdp/ExactSubgraphOracle.h"
#include "support/Fixtures.h"

namespace {

using Vec = std::vector<double>;
using Blocks = std::vector<std::vector<std::vector<int>>>;

constexpr double kTiny = 2.2250738585072014e-308;

struct Evaluation {
  int status = 99;
  double stableSetValue = -7.0;
  double sdpValue = -7.0;
  double sdpBound = -7.0;
  Vec subgradient{-7.0};
  Vec primalLower{-7.0};
};

Evaluation evaluate(ExactSubgraphOracle& oracle, const Vec& y) {
  Evaluation result;
  result.status = oracle.oracle(y, result.stableSetValue, result.sdpValue, result.sdpBound,
                                result.subgradient, result.primalLower);
  return result;
}

// Two subgraphs of C5 (edges 12 23 34 45 15) encoded as the bound driver
// does: {1, 3} (non-adjacent: pairs 00, 01, 11) and the path 1-2-3
// (pairs 00, 02, 11, 22). Stable sets in enumeration order.
ExactSubgraphOracle c5Oracle(Graph& graph) {
  return ExactSubgraphOracle(
      &graph, {{1, 3}, {1, 2, 3}}, {4, 5}, {3, 4}, {{1, 1, 1}, {1, 0, 1, 1, 0, 1}},
      Blocks{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 2, 1}},
             {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 2, 0, 1}}});
}

TEST(Oracle, WithoutSubgraphsItIsTheThetaFunction) {
  Graph graph = fixtures::cycle(5);
  ExactSubgraphOracle oracle(&graph, {}, {}, {}, {}, {});
  const Evaluation result = evaluate(oracle, {});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.stableSetValue, 0.0);
  EXPECT_NEAR(result.sdpValue, std::sqrt(5.0), 1e-6);
  EXPECT_TRUE(result.subgradient.empty());
  ASSERT_EQ(result.primalLower.size(), 15u);
  // The packed lower triangle holds the diagonal at r (r + 1) / 2 - 1; the
  // diagonal sums to the objective, and edges have zero entries.
  double trace = 0.0;
  for (int r = 1; r <= 5; ++r) trace += result.primalLower[r * (r + 1) / 2 - 1];
  EXPECT_NEAR(trace, result.sdpValue, 1e-6);
  EXPECT_NEAR(result.primalLower[1], 0.0, 1e-6);  // X(2, 1)
}

TEST(Oracle, LengthMismatchIsReportedAndTouchesNothing) {
  Graph graph = fixtures::cycle(5);
  ExactSubgraphOracle oracle = c5Oracle(graph);
  for (const Vec& y : {Vec(6, 0.0), Vec(8, 0.0)}) {
    testing::internal::CaptureStderr();
    const Evaluation result = evaluate(oracle, y);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ERROR] Oracle: size of y and sum(bI) do not match! \n");
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.stableSetValue, -7.0);
    EXPECT_EQ(result.sdpValue, -7.0);
    EXPECT_EQ(result.subgradient, Vec{-7.0});
    EXPECT_EQ(result.primalLower, Vec{-7.0});
  }
}

TEST(Oracle, StableSetPartTakesTheBestProductPerSubgraphButStaysPositive) {
  Graph graph = fixtures::cycle(5);
  struct Case {
    std::string name;
    Vec y;
    double expected;
  };
  // Block 1: {1,3} pairs 00 01 11; block 2: path 1-2-3 pairs 00 02 11 22.
  const std::vector<Case> cases = {
      {"zero multipliers", Vec(7, 0.0), 2 * kTiny},
      {"negative diagonal", {-1, 0, -1, -1, 0, -1, -1}, 2 * kTiny},
      // {1,3}: best is {1,2}: 0.5 + 2*0.25 + 0.5; path: best of {3}=0.3, {2}=0.2,
      // {1}=0.1, {1,3}=0.1+2*0.4+0.3.
      {"positive", {0.5, 0.25, 0.5, 0.1, 0.4, 0.2, 0.3}, 1.5 + 1.2},
      // {1,3}: products 0, -1, 2, 1 -> 2; path: all products <= 0 -> tiny.
      {"mixed", {2.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0}, 2.0 + kTiny},
  };
  ExactSubgraphOracle oracle = c5Oracle(graph);
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(evaluate(oracle, c.y).stableSetValue, c.expected) << c.name;
  }
  // Without the empty set every product of a negative y is negative.
  ExactSubgraphOracle noEmptySet(&graph, {{1, 3}}, {1}, {3}, {{1, 1, 1}}, Blocks{{{1, 2, 1}}});
  EXPECT_EQ(evaluate(noEmptySet, {-1.0, -1.0, -1.0}).stableSetValue, kTiny);
}

TEST(Oracle, ZeroMultipliersGiveThetaAndTheSubgradientOfTheThetaMatrix) {
  Graph graph = fixtures::cycle(5);
  ExactSubgraphOracle oracle = c5Oracle(graph);
  const Evaluation result = evaluate(oracle, Vec(7, 0.0));
  ASSERT_EQ(result.status, 0);
  EXPECT_NEAR(result.sdpValue, std::sqrt(5.0), 1e-6);
  // The certified part never falls below the true value, whatever the solve's accuracy.
  EXPECT_GE(result.sdpBound, std::sqrt(5.0));
  EXPECT_NEAR(result.sdpBound, std::sqrt(5.0), 1e-6);
  ASSERT_EQ(result.subgradient.size(), 7u);
  // Packed index of X(r, c), r >= c.
  auto at = [&](int r, int c) { return result.primalLower[r * (r - 1) / 2 + c - 1]; };
  const Vec expected = {-at(1, 1),     -2 * at(3, 1), -at(3, 3), -at(1, 1),
                        -2 * at(3, 1), -at(2, 2),     -at(3, 3)};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(result.subgradient[i], expected[i], 1e-9) << i;
  }
}

// h is convex and differentiable where its maximiser is unique; a central
// difference along each multiplier must match the subgradient's entry. This
// is where a wrong sign or a missing factor 2 off the diagonal shows.
TEST(Oracle, SubgradientMatchesFiniteDifferencesOfTheSdpValue) {
  Graph graph = fixtures::cycle(5);
  ExactSubgraphOracle oracle = c5Oracle(graph);
  const Vec y = {0.05, -0.04, 0.03, 0.02, 0.06, -0.03, 0.01};
  const Evaluation centre = evaluate(oracle, y);
  ASSERT_EQ(centre.status, 0);
  const double step = 1e-3;
  for (size_t i = 0; i < y.size(); ++i) {
    Vec plus = y, minus = y;
    plus[i] += step;
    minus[i] -= step;
    const Evaluation up = evaluate(oracle, plus), down = evaluate(oracle, minus);
    ASSERT_EQ(up.status, 0);
    ASSERT_EQ(down.status, 0);
    EXPECT_NEAR((up.sdpValue - down.sdpValue) / (2 * step), centre.subgradient[i], 2e-3)
        << "multiplier " << i;
  }
}

TEST(Oracle, LoopsAreIgnored) {
  Graph plain = fixtures::cycle(5);
  std::vector<Edge> edges = fixtures::cycleEdges(5);
  edges.push_back({3, 3});
  Graph withLoop = fixtures::makeGraph(5, edges);
  ExactSubgraphOracle a(&plain, {}, {}, {}, {}, {}), b(&withLoop, {}, {}, {}, {}, {});
  EXPECT_EQ(b.constraintMatrices.size(), a.constraintMatrices.size());
  const Evaluation ra = evaluate(a, {}), rb = evaluate(b, {});
  ASSERT_EQ(rb.status, 0);
  EXPECT_NEAR(rb.sdpValue, ra.sdpValue, 1e-7);
}

}  // namespace
