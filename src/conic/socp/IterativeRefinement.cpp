/*
 * Solves one linear system for several right-hand sides at once, then improves the answer column
 * by column. A first approximate solve is followed by passes that solve for the current residual,
 * add the correction and measure the residual afresh. Columns leave the refinement separately, yet
 * each solve and residual still runs on the full set.
 */
#include "conic/socp/IterativeRefinement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace conic {

namespace {

constexpr int kRefinementSteps = 6;
constexpr double kRefinementTarget = 1e-13;
// A step that shrinks the residual less than this has reached the rounding
// floor of the residual itself; further steps only repeat it.
constexpr double kStallRatio = 0.5;

}  // namespace

void refineColumns(const RefinedSystem& system, const Eigen::MatrixXd& r1,
                   const Eigen::MatrixXd& r2, Eigen::MatrixXd& dx, Eigen::MatrixXd& dy,
                   double enough, NewtonProducts* products) {
  const int k = static_cast<int>(r1.cols());
  system.solveOnce(r1, r2, dx, dy);
  Eigen::MatrixXd e1, e2;
  NewtonProducts current, next;
  system.residual(r1, r2, dx, dy, e1, e2, current);
  auto norm = [](const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, int j) {
    return std::max(a.col(j).lpNorm<Eigen::Infinity>(), b.col(j).lpNorm<Eigen::Infinity>());
  };
  std::vector<double> residual(k), target(k);
  std::vector<bool> active(k);
  int numActive = 0;
  for (int j = 0; j < k; ++j) {
    residual[j] = norm(e1, e2, j);
    // The added 1.0 keeps the target positive for a zero right-hand side.
    target[j] = std::max(enough, kRefinementTarget * (1.0 + norm(r1, r2, j)));
    active[j] = residual[j] > target[j];
    numActive += active[j] ? 1 : 0;
  }
  Eigen::MatrixXd cx, cy, f1, f2;
  for (int step = 0; step < kRefinementSteps && numActive > 0; ++step) {
    // Finished columns stay in the batch with a zero right-hand side, so their leftover residual
    // asks for no further correction.
    for (int j = 0; j < k; ++j) {
      if (active[j]) continue;
      e1.col(j).setZero();
      e2.col(j).setZero();
    }
    system.solveOnce(e1, e2, cx, cy);
    // The correction becomes a full candidate here, while dx and dy stay untouched in case it is
    // rejected.
    cx += dx;
    cy += dy;
    system.residual(r1, r2, cx, cy, f1, f2, next);
    for (int j = 0; j < k; ++j) {
      if (!active[j]) continue;
      const double nextResidual = norm(f1, f2, j);
      const bool better = nextResidual < residual[j];
      if (better) {
        dx.col(j) = cx.col(j);
        dy.col(j) = cy.col(j);
        e1.col(j) = f1.col(j);
        e2.col(j) = f2.col(j);
        current.ax.col(j) = next.ax.col(j);
        current.aty.col(j) = next.aty.col(j);
      }
      // Compared with the old residual, so this must precede its update: going from 1e-9 to 8e-10
      // is kept but ends the column.
      const bool stalled =
          !better || nextResidual > kStallRatio * residual[j] || nextResidual <= target[j];
      if (better) residual[j] = nextResidual;
      if (stalled) {
        active[j] = false;
        --numActive;
      }
    }
  }
  if (products) *products = std::move(current);
}

}  // namespace conic
