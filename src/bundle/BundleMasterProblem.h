#pragma once

#include <memory>
#include <vector>

#include "bundle/BundleSettings.h"
#include "conic/Matrix.h"

class MasterQpFirstOrder;

// Master problem of the bundle method: the dual of the proximal subproblem,
// a quadratic programme over a product of simplices (bundle multipliers and
// one stable-set weight vector per subgraph), stated with one rotated
// quadratic cone per subgraph. The subgraph columns of the equality system
// are built once; the bundle columns and the objective on every call.
class BundleMasterProblem {
 public:
  BundleMasterProblem(std::vector<int>& tI, std::vector<int>& bI,
                      std::vector<std::vector<std::vector<int>>>& DI);
  virtual ~BundleMasterProblem();

  // New trial point yhat - t (sum_j alpha_j G_j + D lambda) and the bundle
  // multipliers alpha; 0 on success, -1 on a failed or non-optimal solve and
  // when there is nothing to solve (no subgraph, inconsistent lists). The
  // first-order solver starts from alphaStart (when it has one entry per
  // bundle column) and from the lambda of this object's previous solve.
  int get_new_trial_point(std::vector<double>& center,
                          std::vector<std::vector<double>>& subgradients,
                          std::vector<double>& linearizationErrors, double t,
                          std::vector<double>& newPoint, std::vector<double>& alpha,
                          double& solveSeconds, const std::vector<double>& alphaStart = {});

  // Columns of lambda and of the per-subgraph blocks (rho, sigma, w); shared
  // by copies and never changed after construction.
  std::shared_ptr<conic::Matrix> A;
  std::shared_ptr<const std::vector<double>> rhs;
  std::vector<int> bI;
  std::vector<int> tI;
  std::vector<std::vector<std::vector<int>>> DI;
  int numSubgraphs;
  int sumB;
  int sumT;
  // The first-order solver's budget of gradient evaluations per solve; a
  // solve that ends on it without reaching the tolerance is solved again by
  // the interior-point solver and counted, and every later solve of this
  // object (the copy a bundle run works with) goes to the interior-point
  // solver directly.
  int firstOrderIterationLimit = 3000;
  // The solver, its tolerance, warm starts and trace.
  MasterProblemSettings settings;
  int firstOrderFallbacks = 0;
  // Gradient evaluations of the last solve; 0 after an interior-point one.
  int lastFirstOrderIterations = 0;

 private:
  int solveByInteriorPoint(std::vector<double>& center,
                           std::vector<std::vector<double>>& subgradients,
                           std::vector<double>& linearizationErrors, double t, double tolerance,
                           std::vector<double>& newPoint, std::vector<double>& alpha);
  int solveByFirstOrder(std::vector<double>& center, std::vector<std::vector<double>>& subgradients,
                        std::vector<double>& linearizationErrors, double t, double tolerance,
                        const std::vector<double>& alphaStart, std::vector<double>& newPoint,
                        std::vector<double>& alpha);

  // The first-order solver's fixed data (built on its first use, shared by
  // copies) and the lambda its last solve ended at.
  std::shared_ptr<const MasterQpFirstOrder> firstOrder_;
  std::vector<double> lambdaStart_;

  // True when every subgraph has tI[K] coefficient vectors of length bI[K].
  bool listsConsistent() const;
  // Columns of the bundle multipliers: the simplex row and the subgradients.
  std::shared_ptr<conic::Matrix> bundleColumns(
      const std::vector<std::vector<double>>& subgradients) const;
  // V at alpha, -<D_K[s], centre_K> at lambda, t/2 at every sigma.
  std::shared_ptr<conic::Matrix> objectiveRow(const std::vector<double>& center,
                                              const std::vector<double>& linearizationErrors,
                                              double t) const;
  // centre - t (sum_j alpha_j G_j + D lambda)
  std::vector<double> trialPoint(const std::vector<double>& center,
                                 const std::vector<std::vector<double>>& subgradients,
                                 const std::vector<double>& alpha,
                                 const std::vector<double>& lambda, double t) const;
};
