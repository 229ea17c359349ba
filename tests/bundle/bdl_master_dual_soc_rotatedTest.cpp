#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "bnb/DriverGlobals.h"
#include "bundle/bdl_master_dual_soc_rotated.h"

namespace {

using Vec = std::vector<double>;
using Blocks = std::vector<std::vector<std::vector<int>>>;

// The dual proximal subproblem of one master call, the way the conic model
// states it once rho = 1/2 and w are eliminated:
//   min V'alpha - <yhat, D lambda> + (t/2) |G alpha + D lambda|^2
// over alpha and every lambda_K in unit simplices.
struct MasterQp {
  std::vector<int> tI;
  std::vector<int> bI;
  Blocks DI;
  Vec center;
  std::vector<Vec> G;
  Vec V;
  double t;

  int sumB() const { return std::accumulate(bI.begin(), bI.end(), 0); }

  // D lambda, lambda stored subgraph by subgraph.
  Vec applyD(const Vec& lambda) const {
    Vec result;
    int s0 = 0;
    for (size_t K = 0; K < tI.size(); ++K) {
      for (int e = 0; e < bI[K]; ++e) {
        double sum = 0.0;
        for (int s = 0; s < tI[K]; ++s) sum += DI[K][s][e] * lambda[s0 + s];
        result.push_back(sum);
      }
      s0 += tI[K];
    }
    return result;
  }

  Vec applyG(const Vec& alpha) const {
    Vec result(sumB(), 0.0);
    for (size_t j = 0; j < G.size(); ++j) {
      for (size_t i = 0; i < result.size(); ++i) result[i] += alpha[j] * G[j][i];
    }
    return result;
  }

  double objective(const Vec& alpha, const Vec& dLambda) const {
    const Vec g = applyG(alpha);
    double value = 0.0, square = 0.0;
    for (size_t j = 0; j < alpha.size(); ++j) value += V[j] * alpha[j];
    for (size_t i = 0; i < dLambda.size(); ++i) {
      value -= center[i] * dLambda[i];
      square += (g[i] + dLambda[i]) * (g[i] + dLambda[i]);
    }
    return value + 0.5 * t * square;
  }

  Vec trialPoint(const Vec& alpha, const Vec& dLambda) const {
    const Vec g = applyG(alpha);
    Vec point(center);
    for (size_t i = 0; i < point.size(); ++i) point[i] -= t * (g[i] + dLambda[i]);
    return point;
  }
};

// Euclidean projection onto the unit simplex: sort, then threshold.
void projectOntoSimplex(double* x, int size) {
  std::vector<double> sorted(x, x + size);
  std::sort(sorted.rbegin(), sorted.rend());
  double sum = 0.0, theta = 0.0;
  for (int i = 0; i < size; ++i) {
    sum += sorted[i];
    const double candidate = (sum - 1.0) / (i + 1);
    if (sorted[i] - candidate > 0.0) theta = candidate;
  }
  for (int i = 0; i < size; ++i) x[i] = std::max(x[i] - theta, 0.0);
}

struct Reference {
  Vec alpha;
  Vec dLambda;
};

// Accelerated projected gradient with adaptive restart; the step is 1/L with
// L = t |[G D]|_F^2, an upper bound of the gradient's Lipschitz constant.
Reference solveByProjectedGradient(const MasterQp& qp) {
  const int m = static_cast<int>(qp.G.size());
  const int sumT = std::accumulate(qp.tI.begin(), qp.tI.end(), 0);
  double frobenius = 0.0;
  for (const Vec& g : qp.G)
    for (double x : g) frobenius += x * x;
  for (const auto& block : qp.DI)
    for (const auto& d : block)
      for (int x : d) frobenius += x * x;
  const double step = 1.0 / (qp.t * frobenius);

  auto project = [&](Vec& z) {
    projectOntoSimplex(z.data(), m);
    int offset = m;
    for (int tK : qp.tI) {
      projectOntoSimplex(z.data() + offset, tK);
      offset += tK;
    }
  };
  auto split = [&](const Vec& z, Vec& alpha, Vec& lambda) {
    alpha.assign(z.begin(), z.begin() + m);
    lambda.assign(z.begin() + m, z.end());
  };
  auto value = [&](const Vec& z) {
    Vec alpha, lambda;
    split(z, alpha, lambda);
    return qp.objective(alpha, qp.applyD(lambda));
  };
  auto gradient = [&](const Vec& z) {
    Vec alpha, lambda;
    split(z, alpha, lambda);
    const Vec dLambda = qp.applyD(lambda);
    const Vec g = qp.applyG(alpha);
    Vec r(g.size());
    for (size_t i = 0; i < r.size(); ++i) r[i] = qp.t * (g[i] + dLambda[i]);
    Vec grad(z.size(), 0.0);
    for (int j = 0; j < m; ++j) {
      grad[j] = qp.V[j];
      for (size_t i = 0; i < r.size(); ++i) grad[j] += qp.G[j][i] * r[i];
    }
    int column = m, row = 0;
    for (size_t K = 0; K < qp.tI.size(); ++K) {
      for (int s = 0; s < qp.tI[K]; ++s, ++column) {
        for (int e = 0; e < qp.bI[K]; ++e) {
          grad[column] += qp.DI[K][s][e] * (r[row + e] - qp.center[row + e]);
        }
      }
      row += qp.bI[K];
    }
    return grad;
  };

  Vec z(m + sumT, 0.0);
  project(z);
  Vec previous = z, momentum = z;
  double theta = 1.0;
  for (int iteration = 0; iteration < 200000; ++iteration) {
    const Vec grad = gradient(momentum);
    Vec next(momentum);
    for (size_t i = 0; i < next.size(); ++i) next[i] -= step * grad[i];
    project(next);
    if (value(next) > value(z)) {  // restart the momentum
      theta = 1.0;
      momentum = z;
      continue;
    }
    const double thetaNext = 0.5 * (1.0 + std::sqrt(1.0 + 4.0 * theta * theta));
    for (size_t i = 0; i < z.size(); ++i) {
      momentum[i] = next[i] + (theta - 1.0) / thetaNext * (next[i] - z[i]);
    }
    theta = thetaNext;
    previous = z;
    z = next;
  }
  Reference reference;
  Vec lambda;
  split(z, reference.alpha, lambda);
  reference.dLambda = qp.applyD(lambda);
  return reference;
}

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

TEST_P(MasterAgainstReference, TrialPointMultipliersAndObjectiveMatchProjectedGradient) {
  MasterQp qp = randomQp(GetParam().bundleSize, GetParam().t, GetParam().seed);
  bdl_master_dual_soc_rotated master(qp.tI, qp.bI, qp.DI);
  Vec newPoint, alpha;
  double solveSeconds = -1.0;
  ASSERT_EQ(master.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, newPoint, alpha, solveSeconds),
            0);
  EXPECT_GE(solveSeconds, 0.0);

  const Reference reference = solveByProjectedGradient(qp);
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

INSTANTIATE_TEST_SUITE_P(SmallBundles, MasterAgainstReference,
                         testing::Values(MasterCase{"OneElement", 1, 0.5, 1},
                                         MasterCase{"TwoElements", 2, 1.0, 2},
                                         MasterCase{"ThreeElementsShortStep", 3, 0.05, 3},
                                         MasterCase{"ThreeElementsLongStep", 3, 4.0, 4}),
                         [](const auto& info) { return info.param.name; });

TEST(MasterProblem, SingleElementGetsTheWholeWeight) {
  MasterQp qp = randomQp(1, 2.0, 7);
  bdl_master_dual_soc_rotated master(qp.tI, qp.bI, qp.DI);
  Vec newPoint, alpha;
  double solveSeconds = 0.0;
  ASSERT_EQ(master.get_new_trial_point(qp.center, qp.G, qp.V, qp.t, newPoint, alpha, solveSeconds),
            0);
  ASSERT_EQ(alpha.size(), 1u);
  EXPECT_NEAR(alpha[0], 1.0, 1e-7);
}

TEST(MasterProblem, FailsCleanlyWithoutSubgraphs) {
  std::vector<int> tI, bI;
  Blocks DI;
  bdl_master_dual_soc_rotated master(tI, bI, DI);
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
    bdl_master_dual_soc_rotated master(tI, bI, DI);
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
  bdl_master_dual_soc_rotated master(tI, bI, DI);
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
  bdl_master_dual_soc_rotated empty(none, none, noBlocks);
  EXPECT_EQ(empty.A->numRows(), 1);
  EXPECT_EQ(empty.A->numColumns(), 0);
  EXPECT_EQ(*empty.rhs, Vec{1.0});
}

}  // namespace
