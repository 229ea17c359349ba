#pragma once

#include <cstddef>
#include <numeric>
#include <vector>

// An independent reference for the bundle master problem, shared by the tests
// of the master and of the cone backend that solves it.
namespace fixtures {

using Vec = std::vector<double>;
using Blocks = std::vector<std::vector<std::vector<int>>>;

// The dual proximal subproblem of one master call, the way the conic model
// states it once rho = 1/2 and w are eliminated:
//   min V'alpha - <yhat, D lambda> + (t/2) |G alpha + D lambda|^2
// over alpha and every lambda_K in unit simplices.
struct SimplexQp {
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
    for (std::size_t K = 0; K < tI.size(); ++K) {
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
    for (std::size_t j = 0; j < G.size(); ++j) {
      for (std::size_t i = 0; i < result.size(); ++i) result[i] += alpha[j] * G[j][i];
    }
    return result;
  }

  double objective(const Vec& alpha, const Vec& dLambda) const {
    const Vec g = applyG(alpha);
    double value = 0.0, square = 0.0;
    for (std::size_t j = 0; j < alpha.size(); ++j) value += V[j] * alpha[j];
    for (std::size_t i = 0; i < dLambda.size(); ++i) {
      value -= center[i] * dLambda[i];
      square += (g[i] + dLambda[i]) * (g[i] + dLambda[i]);
    }
    return value + 0.5 * t * square;
  }

  Vec trialPoint(const Vec& alpha, const Vec& dLambda) const {
    const Vec g = applyG(alpha);
    Vec point(center);
    for (std::size_t i = 0; i < point.size(); ++i) point[i] -= t * (g[i] + dLambda[i]);
    return point;
  }
};

// Euclidean projection of x[0..size) onto the unit simplex.
void projectOntoSimplex(double* x, int size);

struct Reference {
  Vec alpha;
  Vec lambda;
  Vec dLambda;
};

// The QP's minimiser by an accurate accelerated projected-gradient method.
Reference solveByProjectedGradient(const SimplexQp& qp);

}  // namespace fixtures
