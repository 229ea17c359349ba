/*
 * Minimises the quadratic programme by projected gradient steps with momentum and returns the
 * minimiser split into alpha and lambda, with D lambda worked out. The iterate is one flat vector,
 * alpha first and then the lambda blocks in turn, so projection, splitting and gradient must agree
 * on these offsets.
 */
#include "support/SimplexQp.h"

#include <algorithm>
#include <cmath>

namespace fixtures {

// Euclidean projection onto the unit simplex: sort, then threshold.
void projectOntoSimplex(double* x, int size) {
  std::vector<double> sorted(x, x + size);
  std::sort(sorted.rbegin(), sorted.rend());
  double sum = 0.0, theta = 0.0;
  for (int i = 0; i < size; ++i) {
    sum += sorted[i];
    // For (0.8, 0.6) the candidates are -0.2 and then 0.2; both pass the test, the last one stays,
    // and the result is (0.6, 0.4), which sums to 1.
    const double candidate = (sum - 1.0) / (i + 1);
    if (sorted[i] - candidate > 0.0) theta = candidate;
  }
  for (int i = 0; i < size; ++i) x[i] = std::max(x[i] - theta, 0.0);
}

// Accelerated projected gradient with adaptive restart; the step is 1/L with
// L = t |[G D]|_F^2, an upper bound of the gradient's Lipschitz constant.
Reference solveByProjectedGradient(const SimplexQp& qp) {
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
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = qp.t * (g[i] + dLambda[i]);
    Vec grad(z.size(), 0.0);
    for (int j = 0; j < m; ++j) {
      // With r = t (G alpha + D lambda), the derivative is V_j + <G_j, r> for alpha and, further
      // down, <D_s, r - centre> for lambda.
      grad[j] = qp.V[j];
      for (std::size_t i = 0; i < r.size(); ++i) grad[j] += qp.G[j][i] * r[i];
    }
    int column = m, row = 0;
    for (std::size_t K = 0; K < qp.tI.size(); ++K) {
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
  // Projecting zeros gives a feasible start with equal weights, 0.25 each in a block of four.
  project(z);
  Vec previous = z, momentum = z;
  double theta = 1.0;
  for (int iteration = 0; iteration < 200000; ++iteration) {
    const Vec grad = gradient(momentum);
    Vec next(momentum);
    for (std::size_t i = 0; i < next.size(); ++i) next[i] -= step * grad[i];
    project(next);
    // z is kept, so the next pass is a plain projected gradient step from it.
    if (value(next) > value(z)) {  // restart the momentum
      theta = 1.0;
      momentum = z;
      continue;
    }
    const double thetaNext = 0.5 * (1.0 + std::sqrt(1.0 + 4.0 * theta * theta));
    // Must run before z is overwritten, as it needs the old iterate. With theta = 1 the factor is
    // 0 and the momentum point is simply next.
    for (std::size_t i = 0; i < z.size(); ++i) {
      momentum[i] = next[i] + (theta - 1.0) / thetaNext * (next[i] - z[i]);
    }
    theta = thetaNext;
    previous = z;
    z = next;
  }
  Reference reference;
  split(z, reference.alpha, reference.lambda);
  reference.dLambda = qp.applyD(reference.lambda);
  return reference;
}

}  // namespace fixtures
