#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "bench/socp/MasterProblem.h"
#include "conic/socp/SocpBackend.h"

namespace conic {
namespace {

// Euclidean projection onto the unit simplex: sort, then shift by the threshold.
void projectOntoSimplex(double* v, int n) {
  std::vector<double> sorted(v, v + n);
  std::sort(sorted.begin(), sorted.end(), std::greater<double>());
  double sum = 0.0;
  double theta = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += sorted[i];
    const double candidate = (sum - 1.0) / (i + 1);
    if (sorted[i] - candidate > 0.0) theta = candidate;
  }
  for (int i = 0; i < n; ++i) v[i] = std::max(v[i] - theta, 0.0);
}

struct QpPoint {
  std::vector<double> alpha, lambda;
};

// Gradient of V'alpha - <yhat, D lambda> + (t/2)|G alpha + D lambda|^2.
QpPoint gradient(const MasterProblem& mp, const QpPoint& p) {
  const std::vector<double> u = mp.combination(p.alpha, p.lambda);
  QpPoint g;
  for (int j = 0; j < mp.bundleSize(); ++j) {
    const std::vector<double>& column = mp.subgradients()[j];
    g.alpha.push_back(mp.errors()[j] +
                      mp.step() * std::inner_product(u.begin(), u.end(), column.begin(), 0.0));
  }
  int offset = 0;
  for (int K = 0; K < mp.numSubgraphs(); ++K) {
    for (const std::vector<int>& d : mp.coefficients()[K]) {
      double value = 0.0;
      for (int e = 0; e < mp.multiplierCounts()[K]; ++e) {
        value += d[e] * (mp.step() * u[offset + e] - mp.centre()[offset + e]);
      }
      g.lambda.push_back(value);
    }
    offset += mp.multiplierCounts()[K];
  }
  return g;
}

double frobeniusSquared(const MasterProblem& mp) {
  double total = 0.0;
  for (const auto& column : mp.subgradients()) {
    for (double v : column) total += v * v;
  }
  for (const auto& sets : mp.coefficients()) {
    for (const auto& d : sets) {
      for (int v : d) total += v * v;
    }
  }
  return total;
}

// Accelerated projected gradient with restarts, run to a fixed point.
QpPoint referenceSolution(const MasterProblem& mp) {
  QpPoint x{std::vector<double>(mp.bundleSize(), 1.0 / mp.bundleSize()), {}};
  for (int t : mp.stableSetCounts()) x.lambda.insert(x.lambda.end(), t, 1.0 / t);
  const double stepLength = 1.0 / (mp.step() * frobeniusSquared(mp));
  QpPoint yk = x;
  double momentum = 1.0;
  double previous = mp.objective(x.alpha, x.lambda);
  for (int iteration = 0; iteration < 200000; ++iteration) {
    const QpPoint g = gradient(mp, yk);
    QpPoint next = yk;
    for (std::size_t j = 0; j < next.alpha.size(); ++j) next.alpha[j] -= stepLength * g.alpha[j];
    for (std::size_t s = 0; s < next.lambda.size(); ++s) next.lambda[s] -= stepLength * g.lambda[s];
    projectOntoSimplex(next.alpha.data(), mp.bundleSize());
    int first = 0;
    for (int t : mp.stableSetCounts()) {
      projectOntoSimplex(next.lambda.data() + first, t);
      first += t;
    }
    const double value = mp.objective(next.alpha, next.lambda);
    const double nextMomentum =
        value > previous ? 1.0 : (1.0 + std::sqrt(1.0 + 4.0 * momentum * momentum)) / 2.0;
    const double beta = value > previous ? 0.0 : (momentum - 1.0) / nextMomentum;
    for (std::size_t j = 0; j < next.alpha.size(); ++j) {
      yk.alpha[j] = next.alpha[j] + beta * (next.alpha[j] - x.alpha[j]);
    }
    for (std::size_t s = 0; s < next.lambda.size(); ++s) {
      yk.lambda[s] = next.lambda[s] + beta * (next.lambda[s] - x.lambda[s]);
    }
    momentum = nextMomentum;
    previous = value;
    x = next;
  }
  return x;
}

struct MasterCase {
  int n;
  double edgeProbability;
  std::vector<MasterProblem::SubgraphCount> counts;
  int bundleSize;
  unsigned seed;
};

class MasterProblemTest : public ::testing::TestWithParam<MasterCase> {};

TEST_P(MasterProblemTest, MatchesProjectedGradientOnTheSimplices) {
  const MasterCase& mc = GetParam();
  const MasterProblem mp =
      MasterProblem::random(mc.n, mc.edgeProbability, mc.counts, mc.bundleSize, mc.seed);
  const QpPoint reference = referenceSolution(mp);
  const double referenceValue = mp.objective(reference.alpha, reference.lambda);
  const std::vector<double> referencePoint = mp.trialPoint(reference.alpha, reference.lambda);
  const int m = mp.bundleSize();
  // Plain factorisation, and the bundle columns (sumB + 1 entries, more than
  // any other column) treated as dense.
  for (int threshold : {-1, mp.sumB()}) {
    SCOPED_TRACE(threshold);
    SocpBackend backend(threshold);
    const Solution s = backend.solve(mp.form(), Settings{});
    ASSERT_EQ(s.status, SolutionStatus::Optimal);
    EXPECT_EQ(backend.denseColumns(), threshold < 0 ? 0 : m);
    const std::vector<double> alpha(s.x.begin(), s.x.begin() + m);
    const std::vector<double> lambda(s.x.begin() + m, s.x.begin() + m + mp.sumT());
    EXPECT_NEAR(std::accumulate(alpha.begin(), alpha.end(), 0.0), 1.0, 1e-8);
    EXPECT_GE(*std::min_element(alpha.begin(), alpha.end()), -1e-9);
    EXPECT_NEAR(s.primalObjective, referenceValue, 1e-7);
    EXPECT_NEAR(mp.objective(alpha, lambda), referenceValue, 1e-7);
    for (int j = 0; j < m; ++j) EXPECT_NEAR(alpha[j], reference.alpha[j], 1e-5) << j;
    // The objective has curvature t in u = G alpha + D lambda, so a gap of
    // 1e-8 leaves the point yhat - t u uncertain by up to sqrt(2e-8 t).
    const std::vector<double> point = mp.trialPoint(alpha, lambda);
    for (int i = 0; i < mp.sumB(); ++i) EXPECT_NEAR(point[i], referencePoint[i], 1e-5) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(SmallMasters, MasterProblemTest,
                         ::testing::Values(MasterCase{8, 0.3, {{3, 1}, {4, 1}}, 2, 11},
                                           MasterCase{10, 0.2, {{3, 1}, {4, 1}, {5, 1}}, 3, 12},
                                           MasterCase{12, 0.5, {{3, 2}, {5, 2}}, 3, 13},
                                           MasterCase{9, 0.0, {{4, 1}, {5, 1}}, 2, 14}));

}  // namespace
}  // namespace conic
