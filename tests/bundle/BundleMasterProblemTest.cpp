#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "bundle/BundleMasterProblem.h"
#include "run/ProcessState.h"
#include "support/SimplexQp.h"

namespace {

using Vec = std::vector<double>;
using Blocks = std::vector<std::vector<std::vector<int>>>;

using MasterQp = fixtures::SimplexQp;
using fixtures::Reference;
using fixtures::solveByProjectedGradient;

// Coefficient blocks of three small subgraphs, in the encoding the bound
// driver produces (stable sets in enumeration order, diagonal pairs 1,
// non-adjacent off-diagonal pairs 2):
// two non-adjacent vertices (pairs 00, 01, 11), two adjacent vertices
// (00, 11), and the path a-b-c (pairs 00, 02, 11, 22; a and c non-adjacent).
void smallSubgraphs(std::vector<int>& tI, std::vector<int>& bI, Blocks& DI) {
  DI = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 2, 1}},
      {{0, 0}, {0, 1}, {1, 0}},
      {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 2, 0, 1}},
  };
  tI = {4, 3, 5};
  bI = {3, 2, 4};
}

MasterQp randomQp(int bundleSize, double t, unsigned seed) {
  MasterQp qp;
  smallSubgraphs(qp.tI, qp.bI, qp.DI);
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const int sumB = qp.sumB();
  for (int i = 0; i < sumB; ++i) qp.center.push_back(uniform(generator));
  qp.G.assign(bundleSize, Vec(sumB));
  for (Vec& g : qp.G)
    for (double& x : g) x = uniform(generator);
  for (int j = 0; j < bundleSize; ++j) qp.V.push_back(j + 1 < bundleSize ? 0.3 * (j + 1) : 0.0);
  qp.t = t;
  return qp;
}

struct MasterCase {
  std::string name;
  int bundleSize;
  double t;
  unsigned seed;
};

// Read by ctest as the case's label, and printed beside any failure.
void PrintTo(const MasterCase& c, std::ostream* out) {
  *out << c.name << " (bundle " << c.bundleSize << ", t " << c.t << ", seed " << c.seed << ")";
}

class MasterAgainstReference : public testing::TestWithParam<MasterCase> {};

// The statement of the master problem, checked at each solver's full
// accuracy (the run's own looser tolerance only has to place a trial point).
TEST_P(MasterAgainstReference, TrialPointMultipliersAndObjectiveMatchProjectedGradient) {
  MasterQp qp = randomQp(GetParam().bundleSize, GetParam().t, GetParam().seed);
  const Reference reference = solveByProjectedGradient(qp);
  for (MasterSolver solver : {MasterSolver::InteriorPoint, MasterSolver::FirstOrder}) {
    const bool firstOrder = solver == MasterSolver::FirstOrder;
    SCOPED_TRACE(firstOrder ? "first-order" : "interior-point");
    BundleMasterProblem master(qp.tI, qp.bI, qp.DI);
    master.settings.solver = solver;
    master.settings.tolerance = 1e-9;
    Vec newPoint, alpha;
    double solveSeconds = -1.0;
    const int status =
        master.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, newPoint, alpha, solveSeconds);
    ASSERT_EQ(status, 0);
    EXPECT_GE(solveSeconds, 0.0);
    EXPECT_EQ(master.firstOrderFallbacks, 0);
    if (firstOrder) {
      EXPECT_GT(master.lastFirstOrderIterations, 0);
    } else {
      EXPECT_EQ(master.lastFirstOrderIterations, 0);
    }

    ASSERT_EQ(alpha.size(), qp.G.size());
    ASSERT_EQ(newPoint.size(), qp.center.size());
    EXPECT_NEAR(std::accumulate(alpha.begin(), alpha.end(), 0.0), 1.0, 1e-6);
    for (size_t j = 0; j < alpha.size(); ++j) {
      EXPECT_GE(alpha[j], -1e-6);
      EXPECT_NEAR(alpha[j], reference.alpha[j], 1e-4) << "alpha " << j;
    }
    const Vec expectedPoint = qp.trialPoint(reference.alpha, reference.dLambda);
    for (size_t i = 0; i < newPoint.size(); ++i) {
      EXPECT_NEAR(newPoint[i], expectedPoint[i], 1e-4 * std::max(1.0, qp.t)) << "entry " << i;
    }
    // The objective at the master's own solution: D lambda follows from the
    // trial point and alpha.
    Vec dLambda = qp.applyG(alpha);
    for (size_t i = 0; i < dLambda.size(); ++i) {
      dLambda[i] = (qp.center[i] - newPoint[i]) / qp.t - dLambda[i];
    }
    EXPECT_NEAR(qp.objective(alpha, dLambda), qp.objective(reference.alpha, reference.dLambda),
                1e-6 * std::max(1.0, qp.t));
  }
}

INSTANTIATE_TEST_SUITE_P(SmallBundles, MasterAgainstReference,
                         testing::Values(MasterCase{"OneElement", 1, 0.5, 1},
                                         MasterCase{"TwoElements", 2, 1.0, 2},
                                         MasterCase{"ThreeElementsShortStep", 3, 0.05, 3},
                                         MasterCase{"ThreeElementsLongStep", 3, 4.0, 4}),
                         [](const auto& info) { return info.param.name; });

TEST(MasterProblem, SingleElementGetsTheWholeWeight) {
  MasterQp qp = randomQp(1, 2.0, 7);
  BundleMasterProblem master(qp.tI, qp.bI, qp.DI);
  Vec newPoint, alpha;
  double solveSeconds = 0.0;
  ASSERT_EQ(master.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, newPoint, alpha, solveSeconds),
            0);
  ASSERT_EQ(alpha.size(), 1u);
  EXPECT_NEAR(alpha[0], 1.0, 1e-7);
}

// A first-order solve that runs out of its budget before it reaches the
// tolerance is not handed on: the interior-point solver's answer is, the
// fallback is counted, and the later solves go to the interior-point solver.
TEST(MasterProblem, FirstOrderSolveWithoutProvenAccuracyFallsBackToInteriorPoint) {
  MasterQp qp = randomQp(3, 1.0, 8);
  BundleMasterProblem interiorPoint(qp.tI, qp.bI, qp.DI);
  Vec expectedPoint, expectedAlpha;
  double solveSeconds = 0.0;
  interiorPoint.settings.solver = MasterSolver::InteriorPoint;
  ASSERT_EQ(interiorPoint.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, expectedPoint,
                                              expectedAlpha, solveSeconds),
            0);

  BundleMasterProblem master(qp.tI, qp.bI, qp.DI);
  master.firstOrderIterationLimit = 2;
  master.settings.solver = MasterSolver::FirstOrder;
  Vec newPoint, alpha;
  const int status =
      master.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, newPoint, alpha, solveSeconds);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(master.firstOrderFallbacks, 1);
  EXPECT_EQ(newPoint, expectedPoint);
  EXPECT_EQ(alpha, expectedAlpha);

  // The run then stays with the interior-point solver, the first-order one
  // still chosen.
  master.firstOrderIterationLimit = 100000;
  ASSERT_EQ(master.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, newPoint, alpha, solveSeconds),
            0);
  EXPECT_EQ(master.lastFirstOrderIterations, 0);
  EXPECT_EQ(master.firstOrderFallbacks, 1);
  EXPECT_EQ(newPoint, expectedPoint);
}

TEST(MasterProblem, FailsCleanlyWithoutSubgraphs) {
  std::vector<int> tI, bI;
  Blocks DI;
  BundleMasterProblem master(tI, bI, DI);
  Vec center, newPoint{5.0}, alpha{5.0};
  std::vector<Vec> G{Vec{}};
  Vec V{0.0};
  double solveSeconds = 0.0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(master.get_new_trial_point(center, G, V, 1.0, newPoint, alpha, solveSeconds), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(newPoint, Vec{5.0});
  EXPECT_EQ(alpha, Vec{5.0});
}

TEST(MasterProblem, LengthMismatchIsReportedAndEveryCallFails) {
  MasterQp qp = randomQp(2, 1.0, 9);
  struct Case {
    std::vector<int> tI;
    std::vector<int> bI;
    Blocks DI;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{qp.tI[0], qp.tI[1]},
       qp.bI,
       qp.DI,
       "error: dimension of bI and tI not equal!\nerror: dimension of DI and tI not equal!\n"},
      {qp.tI, {qp.bI[0]}, qp.DI, "error: dimension of bI and tI not equal!\n"},
      {qp.tI, qp.bI, {qp.DI[0], qp.DI[1]}, "error: dimension of DI and tI not equal!\n"},
  };
  for (const Case& c : cases) {
    std::vector<int> tI = c.tI, bI = c.bI;
    Blocks DI = c.DI;
    testing::internal::CaptureStderr();
    BundleMasterProblem master(tI, bI, DI);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    Vec newPoint, alpha;
    double solveSeconds = 0.0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        master.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, newPoint, alpha, solveSeconds), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(newPoint.empty());
    EXPECT_TRUE(alpha.empty());
  }
}

// The subgraph part of the equality system: sumB + 2p + 1 rows, the lambda
// and (rho, sigma, w) columns, every coefficient stored (zeros included).
TEST(MasterProblem, EqualLengthsPrintNothingAndBuildTheSubgraphColumns) {
  std::vector<int> tI, bI;
  Blocks DI;
  smallSubgraphs(tI, bI, DI);
  testing::internal::CaptureStderr();
  BundleMasterProblem master(tI, bI, DI);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(master.A->numRows(), 9 + 2 * 3 + 1);
  EXPECT_EQ(master.A->numColumns(), 12 + 2 * 3 + 9);
  EXPECT_EQ(master.A->numNonzeros(), 3 + (4 * 3 + 3 * 2 + 5 * 4) + 12 + 9);
  EXPECT_EQ(*master.rhs, (Vec{1, 1, 1, 1, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // lambda of {1, 2} in the first subgraph (column 3) and w_0[1] of the
  // second subgraph's block (columns 12 + 5 + 2 + 1).
  EXPECT_EQ(master.A->get(1, 3), 1.0);
  EXPECT_EQ(master.A->get(7 + 1, 3), 2.0);
  EXPECT_EQ(master.A->get(7 + 3 + 1, 12 + 5 + 3), -1.0);

  std::vector<int> none;
  Blocks noBlocks;
  BundleMasterProblem empty(none, none, noBlocks);
  EXPECT_EQ(empty.A->numRows(), 1);
  EXPECT_EQ(empty.A->numColumns(), 0);
  EXPECT_EQ(*empty.rhs, Vec{1.0});
}

}  // namespace
