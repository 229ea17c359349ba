#pragma once

#include <vector>

#include "conic/StandardForm.h"

namespace fixtures {

// A bundle master problem on random data, for the tests and the benchmark of
// the second-order-cone backend: subgraphs of a random graph with
// their stable-set coefficient vectors, a bundle of subgradients and
// linearisation errors, a centre and a proximal step. Its conic form is
//
//   x = (alpha | lambda | (rho_K, sigma_K, w_K) per subgraph K),
//   sum alpha = 1, sum_s lambda_K,s = 1, rho_K = 1/2,
//   G alpha + D lambda - w = 0, 2 rho_K sigma_K >= |w_K|^2,
//   minimise V'alpha - <yhat, D lambda> + (t/2) sum_K sigma_K,
//
// whose value equals that of the quadratic programme over the simplices
//   V'alpha - <yhat, D lambda> + (t/2) |G alpha + D lambda|^2.
class MasterProblem {
 public:
  struct SubgraphCount {
    int size;
    int count;
  };

  // Draws G(n, edgeProbability), subgraphs of the given sizes, bundleSize
  // subgradients with entries of a PSD matrix with unit diagonal, errors
  // V >= 0 (V_0 = 0), a small centre, and t = 1/u with the initial weight u of
  // the bundle method.
  static MasterProblem random(int n, double edgeProbability,
                              const std::vector<SubgraphCount>& counts, int bundleSize,
                              unsigned seed);

  int numSubgraphs() const { return static_cast<int>(t_.size()); }
  int sumB() const { return sumB_; }
  int sumT() const { return sumT_; }
  int bundleSize() const { return static_cast<int>(G_.size()); }
  const std::vector<int>& stableSetCounts() const { return t_; }
  const std::vector<int>& multiplierCounts() const { return b_; }
  // D[K][s][e]
  const std::vector<std::vector<std::vector<int>>>& coefficients() const { return D_; }
  const std::vector<std::vector<double>>& subgradients() const { return G_; }
  const std::vector<double>& errors() const { return V_; }
  const std::vector<double>& centre() const { return centre_; }
  double step() const { return step_; }

  conic::StandardForm form() const;
  // G alpha + D lambda.
  std::vector<double> combination(const std::vector<double>& alpha,
                                  const std::vector<double>& lambda) const;
  double objective(const std::vector<double>& alpha, const std::vector<double>& lambda) const;
  // yhat - t (G alpha + D lambda).
  std::vector<double> trialPoint(const std::vector<double>& alpha,
                                 const std::vector<double>& lambda) const;

 private:
  std::vector<int> t_, b_;
  std::vector<std::vector<std::vector<int>>> D_;
  std::vector<std::vector<double>> G_;
  std::vector<double> V_, centre_;
  double step_ = 1.0;
  int sumB_ = 0;
  int sumT_ = 0;
};

}  // namespace fixtures
