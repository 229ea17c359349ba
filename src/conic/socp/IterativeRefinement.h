#pragma once

#include <Eigen/Core>
#include <functional>

namespace conic {

// A x and A'y of a solution of the Newton system, which the residual of the
// refinement's last pass forms anyway.
struct NewtonProducts {
  Eigen::MatrixXd ax, aty;
};

// A linear system in two parts, (x, y) for right-hand sides (r1, r2), seen
// through an approximate solve and its exact residual (r1, r2) - K (x, y),
// which also hands back the products of that residual's (x, y).
struct RefinedSystem {
  std::function<void(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, Eigen::MatrixXd& x,
                     Eigen::MatrixXd& y)>
      solveOnce;
  std::function<void(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, const Eigen::MatrixXd& x,
                     const Eigen::MatrixXd& y, Eigen::MatrixXd& e1, Eigen::MatrixXd& e2,
                     NewtonProducts& products)>
      residual;
};

// Solves for every column of (r1, r2) and refines each column on its own
// until its residual is at the rounding level of its right-hand side (or at
// `enough`, if the caller needs no more accuracy than that), stops
// shrinking, or the steps run out. A step is kept only if it lowers the
// residual. products, if given, receives those of the solution returned.
void refineColumns(const RefinedSystem& system, const Eigen::MatrixXd& r1,
                   const Eigen::MatrixXd& r2, Eigen::MatrixXd& dx, Eigen::MatrixXd& dy,
                   double enough, NewtonProducts* products);

}  // namespace conic
