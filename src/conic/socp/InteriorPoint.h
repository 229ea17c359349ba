#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <string>

#include "conic/SolutionStatus.h"
#include "conic/socp/ConeProduct.h"
#include "conic/socp/KktSolver.h"

namespace conic {

// Primal-dual interior-point method for
//
//   minimise c'x  subject to  A x = b,  x in K,
//
// in the homogeneous self-dual embedding
//
//   A x = b tau,  A'y + z = c tau,  c'x - b'y + kappa = 0,  x, z in K, tau, kappa >= 0,
//
// with Nesterov-Todd scaling and Mehrotra's predictor-corrector. The embedding
// has a solution for every problem: tau > 0 gives an optimal pair, kappa > 0 a
// certificate of primal or dual infeasibility.
class InteriorPoint {
 public:
  struct Result {
    SolutionStatus status = SolutionStatus::Unknown;
    // Optimal / NearOptimal: the primal solution. DualInfeasible: a ray with
    // A x = 0, x in K, c'x = -1. Otherwise the last iterate, possibly empty.
    Eigen::VectorXd x;
    int iterations = 0;
    int denseColumns = 0;
    std::string message;
  };

  InteriorPoint(const Eigen::SparseMatrix<double>& A, const Eigen::VectorXd& b,
                const Eigen::VectorXd& c, ConeProduct cones, int denseThreshold);

  // Stops once the relative residuals and gap are below `tolerance`; a
  // solve that stalls still counts as near optimal below the larger of
  // `tolerance` and 1e-6. With `trace`, each iteration prints a line on
  // standard error, for diagnosis.
  Result solve(int maxIterations, double tolerance = 1e-8, bool trace = false);

 private:
  struct Direction {
    Eigen::VectorXd x, y, z;
    Eigen::VectorXd ax, aty;  // A x and A'y of the direction
    double tau = 0.0;
    double kappa = 0.0;
  };
  struct Residuals {
    Eigen::VectorXd primal;  // A x - b tau
    Eigen::VectorXd dual;    // A'y + z - c tau
    double gap = 0.0;        // c'x - b'y + kappa
  };
  enum class Verdict { Continue, Optimal, PrimalInfeasible, DualInfeasible };

  bool start();
  // A x and A'y of the iterate, formed afresh; the steps carry them along
  // from the products the solves return, which saves two products per step.
  void formProducts();
  Residuals residuals() const;
  Verdict assessExactly(Residuals& r, double feasibilityTolerance, double gapTolerance);
  double mu() const;
  Verdict assess(const Residuals& r, double feasibilityTolerance, double gapTolerance) const;
  struct RightHandSide {
    Eigen::VectorXd r1, r2;
  };
  // The Newton system for the complementarity target xi, and the direction
  // from its solution (x2, y2, with their products in the given column) and
  // that of the system with (c, b).
  RightHandSide rightHandSide(const Residuals& r, double residualFactor,
                              const Eigen::VectorXd& xi) const;
  Direction direction(const Residuals& r, double residualFactor, double xiTau,
                      const Eigen::VectorXd& x2, const Eigen::VectorXd& y2,
                      const KktSolver::Products& products, int column) const;
  double maxStep(const Direction& d) const;
  Result finish(Verdict verdict, bool reducedAccuracy, int iterations) const;

  const Eigen::SparseMatrix<double>& A_;
  const Eigen::VectorXd& b_;
  const Eigen::VectorXd& c_;
  ConeProduct cones_;
  KktSolver kkt_;
  Eigen::VectorXd x_, y_, z_;
  double tau_ = 1.0;
  double kappa_ = 1.0;
  Eigen::VectorXd ax_, aty_;
  // Solution of the system with right-hand side (c, b), shared by both
  // steps, and its products.
  Eigen::VectorXd x1_, y1_, ax1_, aty1_;
};

}  // namespace conic
