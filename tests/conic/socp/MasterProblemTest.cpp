#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "conic/socp/SocpBackend.h"
#include "support/MasterProblem.h"
#include "support/SimplexQp.h"

namespace conic {
namespace {

using fixtures::MasterProblem;

// The same QP in the test support's own terms, solved there independently.
fixtures::Reference referenceSolution(const MasterProblem& mp) {
  fixtures::SimplexQp qp{
      mp.stableSetCounts(), mp.multiplierCounts(), mp.coefficients(), mp.centre(),
      mp.subgradients(),    mp.errors(),           mp.step()};
  return fixtures::solveByProjectedGradient(qp);
}

struct MasterCase {
  int n;
  double edgeProbability;
  std::vector<MasterProblem::SubgraphCount> counts;
  int bundleSize;
  unsigned seed;
};

// Names such as n8_edges30pc_bundle2_seed11, the same in every build; gtest
// prints the parameter with it.
std::string describe(const MasterCase& mc) {
  return "n" + std::to_string(mc.n) + "_edges" +
         std::to_string(static_cast<int>(std::lround(100.0 * mc.edgeProbability))) + "pc_bundle" +
         std::to_string(mc.bundleSize) + "_seed" + std::to_string(mc.seed);
}

std::string caseName(const ::testing::TestParamInfo<MasterCase>& info) {
  return describe(info.param);
}

void PrintTo(const MasterCase& mc, std::ostream* os) { *os << describe(mc); }

class MasterProblemTest : public ::testing::TestWithParam<MasterCase> {
 protected:
  MasterProblem problem() const {
    const MasterCase& mc = GetParam();
    return MasterProblem::random(mc.n, mc.edgeProbability, mc.counts, mc.bundleSize, mc.seed);
  }
};

TEST_P(MasterProblemTest, MatchesProjectedGradientOnTheSimplices) {
  const MasterProblem mp = problem();
  const fixtures::Reference reference = referenceSolution(mp);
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

// A looser tolerance reaches the solver: it stops earlier, near the optimum.
TEST_P(MasterProblemTest, LooserToleranceStopsEarlierNearTheOptimum) {
  const MasterProblem mp = problem();
  const fixtures::Reference reference = referenceSolution(mp);
  const double referenceValue = mp.objective(reference.alpha, reference.lambda);
  SocpBackend backend(-1);
  const Solution tight = backend.solve(mp.form(), Settings{});
  Settings looseSettings;
  looseSettings.interiorPointTolerance = 1e-4;
  const Solution loose = backend.solve(mp.form(), looseSettings);
  ASSERT_EQ(tight.status, SolutionStatus::Optimal);
  ASSERT_EQ(loose.status, SolutionStatus::Optimal);
  EXPECT_LT(loose.iterations, tight.iterations);
  EXPECT_NEAR(loose.primalObjective, referenceValue, 1e-3 * (1.0 + std::fabs(referenceValue)));
}

INSTANTIATE_TEST_SUITE_P(SmallMasters, MasterProblemTest,
                         ::testing::Values(MasterCase{8, 0.3, {{3, 1}, {4, 1}}, 2, 11},
                                           MasterCase{10, 0.2, {{3, 1}, {4, 1}, {5, 1}}, 3, 12},
                                           MasterCase{12, 0.5, {{3, 2}, {5, 2}}, 3, 13},
                                           MasterCase{9, 0.0, {{4, 1}, {5, 1}}, 2, 14}),
                         caseName);

}  // namespace
}  // namespace conic
