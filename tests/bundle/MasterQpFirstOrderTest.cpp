#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "bundle/MasterQpFirstOrder.h"
#include "support/MasterProblem.h"
#include "support/SimplexQp.h"

namespace {

using Vec = std::vector<double>;

struct QpCase {
  std::string name;
  int n;
  double edgeProbability;
  int bundleSize;
  double stepFactor;  // times the generator's t
  unsigned seed;
};

void PrintTo(const QpCase& c, std::ostream* out) {
  *out << c.name << " (G(" << c.n << ", " << c.edgeProbability << "), bundle " << c.bundleSize
       << ", t x " << c.stepFactor << ", seed " << c.seed << ")";
}

// A small master problem of the generator the cone backend's tests use, with
// its step scaled, and the same problem in the form of the independent
// projected-gradient reference.
struct Problem {
  fixtures::MasterProblem master;
  fixtures::SimplexQp qp;
};

Problem problemOf(const QpCase& c) {
  Problem problem{fixtures::MasterProblem::random(c.n, c.edgeProbability, {{3, 6}, {4, 5}},
                                                  c.bundleSize, c.seed),
                  {}};
  fixtures::SimplexQp& qp = problem.qp;
  qp.tI = problem.master.stableSetCounts();
  qp.bI = problem.master.multiplierCounts();
  qp.DI = problem.master.coefficients();
  qp.center = problem.master.centre();
  qp.G = problem.master.subgradients();
  qp.V = problem.master.errors();
  qp.t = problem.master.step() * c.stepFactor;
  return problem;
}

// alpha and every lambda_K non-negative with unit sum.
void expectOnSimplices(const MasterQpFirstOrder::Result& result, const fixtures::SimplexQp& qp) {
  auto expectSimplex = [](const double* x, int size, const std::string& what) {
    double sum = 0.0;
    for (int i = 0; i < size; ++i) {
      EXPECT_GE(x[i], 0.0) << what << " entry " << i;
      sum += x[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12) << what;
  };
  ASSERT_EQ(result.alpha.size(), qp.G.size());
  expectSimplex(result.alpha.data(), static_cast<int>(result.alpha.size()), "alpha");
  int offset = 0;
  for (size_t K = 0; K < qp.tI.size(); ++K) {
    expectSimplex(result.lambda.data() + offset, qp.tI[K], "lambda_" + std::to_string(K));
    offset += qp.tI[K];
  }
  EXPECT_EQ(static_cast<size_t>(offset), result.lambda.size());
}

class FirstOrderMaster : public testing::TestWithParam<QpCase> {};

// Solved tightly, the objective is the reference's minimum; the reported
// objective and combination are those of the returned point; and at every
// budget, converged or not, the reported Frank-Wolfe gap bounds the point's
// true distance from the minimum.
TEST_P(FirstOrderMaster, MatchesTheReferenceAndItsGapBoundsTheSuboptimality) {
  const Problem problem = problemOf(GetParam());
  const fixtures::SimplexQp& qp = problem.qp;
  const MasterQpFirstOrder solver(qp.tI, qp.bI, qp.DI);
  const fixtures::Reference reference = fixtures::solveByProjectedGradient(qp);
  const double minimum = qp.objective(reference.alpha, reference.dLambda);

  const MasterQpFirstOrder::Result tight =
      solver.solve(qp.center, qp.G, qp.V, qp.t, 1e-10, 200000, {}, {});
  ASSERT_TRUE(tight.converged);
  expectOnSimplices(tight, qp);
  const Vec dLambda = qp.applyD(tight.lambda);
  EXPECT_NEAR(tight.objective, qp.objective(tight.alpha, dLambda),
              1e-10 * (1 + std::fabs(minimum)));
  EXPECT_NEAR(tight.objective, minimum, 1e-9 * (1.0 + std::fabs(minimum)));
  const Vec g = qp.applyG(tight.alpha);
  ASSERT_EQ(tight.combination.size(), g.size());
  for (size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(tight.combination[i], g[i] + dLambda[i], 1e-10);

  for (int budget : {1, 3, 10, 30}) {
    const MasterQpFirstOrder::Result early =
        solver.solve(qp.center, qp.G, qp.V, qp.t, 1e-12, budget, {}, {});
    expectOnSimplices(early, qp);
    EXPECT_LE(early.iterations, budget);
    const double trueObjective = qp.objective(early.alpha, qp.applyD(early.lambda));
    EXPECT_GE(early.gap, trueObjective - minimum - 1e-10) << "budget " << budget;
    EXPECT_EQ(early.converged, early.gap <= 1e-12 * (1.0 + std::fabs(early.objective)));
  }
}

INSTANTIATE_TEST_SUITE_P(SmallMasters, FirstOrderMaster,
                         testing::Values(QpCase{"OneColumn", 12, 0.3, 1, 1.0, 1},
                                         QpCase{"FourColumns", 12, 0.3, 4, 1.0, 2},
                                         QpCase{"ShortStep", 14, 0.2, 6, 0.01, 3},
                                         QpCase{"LongStep", 14, 0.2, 6, 100.0, 4},
                                         QpCase{"DenseGraph", 10, 0.6, 5, 1.0, 5}),
                         [](const auto& info) { return info.param.name; });

// The start is used: from the minimiser the solve ends at once, and starts of
// the wrong length are ignored rather than misread.
TEST(FirstOrderMasterStart, FromTheMinimiserItStopsAtOnceAndWrongLengthsStartCold) {
  const Problem problem = problemOf({"", 12, 0.3, 4, 1.0, 6});
  const fixtures::SimplexQp& qp = problem.qp;
  const MasterQpFirstOrder solver(qp.tI, qp.bI, qp.DI);
  const MasterQpFirstOrder::Result cold =
      solver.solve(qp.center, qp.G, qp.V, qp.t, 1e-7, 100000, {}, {});
  ASSERT_TRUE(cold.converged);
  ASSERT_GT(cold.iterations, 1);
  const MasterQpFirstOrder::Result warm =
      solver.solve(qp.center, qp.G, qp.V, qp.t, 1e-7, 100000, cold.alpha, cold.lambda);
  EXPECT_EQ(warm.iterations, 1);
  EXPECT_NEAR(warm.objective, cold.objective, 1e-14);
  const MasterQpFirstOrder::Result misfit = solver.solve(qp.center, qp.G, qp.V, qp.t, 1e-7, 100000,
                                                         Vec(cold.alpha.size() + 1, 0.0), Vec{1.0});
  EXPECT_EQ(misfit.iterations, cold.iterations);
  EXPECT_EQ(misfit.objective, cold.objective);
}

// Against the sort-and-threshold projection of the test support, on fixed
// cases and random vectors of lengths up to past the solver's stack buffer.
TEST(UnitSimplexProjection, AgreesWithTheSortingProjection) {
  const std::vector<Vec> fixed = {{0.5, 0.5},       {2.0, 0.0},       {0.0, 0.0, 0.0},
                                  {-1.0, 0.5, 3.0}, {0.6, 0.6, -5.0}, {7.0}};
  const std::vector<Vec> expected = {{0.5, 0.5},      {1.0, 0.0},      {1.0 / 3, 1.0 / 3, 1.0 / 3},
                                     {0.0, 0.0, 1.0}, {0.5, 0.5, 0.0}, {1.0}};
  for (size_t c = 0; c < fixed.size(); ++c) {
    Vec x = fixed[c];
    projectOntoUnitSimplex(x.data(), static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], expected[c][i], 1e-15) << c;
  }
  std::mt19937 generator(3);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int size : {2, 5, 32, 64, 65, 200}) {
    Vec x(size);
    for (double& e : x) e = normal(generator) / size;
    Vec reference = x;
    projectOntoUnitSimplex(x.data(), size);
    fixtures::projectOntoSimplex(reference.data(), size);
    for (int i = 0; i < size; ++i) EXPECT_NEAR(x[i], reference[i], 1e-14) << size << " " << i;
  }
}

}  // namespace
