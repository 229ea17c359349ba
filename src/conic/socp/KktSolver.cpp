#include "conic/socp/KktSolver.h"

#include <algorithm>
#include <cmath>

namespace conic {

namespace {

constexpr int kMinDenseEntries = 32;
constexpr double kFirstDelta = 1e-9;
constexpr double kLastDelta = 1e-5;
// Components up to this many nodes are factored as dense matrices: cheaper
// than sparse bookkeeping for the small, nearly full blocks of one cone.
constexpr int kMaxDenseComponent = 100;

int automaticThreshold(int numRows) {
  return std::max(kMinDenseEntries, static_cast<int>(10.0 * std::sqrt(numRows)));
}

}  // namespace

KktSolver::KktSolver(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones,
                     int denseThreshold)
    : numCols_(static_cast<int>(A.cols())),
      assembly_(
          A, cones,
          denseThreshold < 0 ? automaticThreshold(static_cast<int>(A.rows())) : denseThreshold),
      numDense_(static_cast<int>(assembly_.denseColumns().size())),
      products_(A, assembly_.denseColumns()),
      scaling_(cones) {
  const KktPartition::Links links = assembly_.links();
  partition_ =
      std::make_unique<const KktPartition>(assembly_.numColumnNodes(), assembly_.numRows(),
                                           assembly_.denseNodes(), links, kMaxDenseComponent);
  blocks_ = std::make_unique<BlockLdl>(*partition_, links);
  assembly_.bind(*partition_, *blocks_);
}

bool KktSolver::factor(const ConeProduct& cones) {
  scaling_ = cones;
  assembly_.updateScaling(cones);
  for (double delta = kFirstDelta; delta <= kLastDelta; delta *= 100.0) {
    assembly_.assemble(delta);
    if (blocks_->factor()) return true;
  }
  return false;
}

void KktSolver::solve(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2, Eigen::VectorXd& dx,
                      Eigen::VectorXd& dy, double enough, Products* products) const {
  Eigen::MatrixXd x, y;
  solveColumns(r1, r2, x, y, enough, products);
  dx = x.col(0);
  dy = y.col(0);
}

void KktSolver::solveColumns(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
                             Eigen::MatrixXd& dx, Eigen::MatrixXd& dy, double enough,
                             Products* products) const {
  const RefinedSystem system{
      [this](const Eigen::MatrixXd& s1, const Eigen::MatrixXd& s2, Eigen::MatrixXd& x,
             Eigen::MatrixXd& y) { solveOnce(s1, s2, x, y); },
      [this](const Eigen::MatrixXd& s1, const Eigen::MatrixXd& s2, const Eigen::MatrixXd& x,
             const Eigen::MatrixXd& y, Eigen::MatrixXd& e1, Eigen::MatrixXd& e2,
             Products& p) { newtonResidual(s1, s2, x, y, e1, e2, p); }};
  refineColumns(system, r1, r2, dx, dy, enough, products);
}

// One pass through the factor: the right-hand sides reduced, the reduced
// system solved, the full solution recovered.
void KktSolver::solveOnce(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, Eigen::MatrixXd& dx,
                          Eigen::MatrixXd& dy) const {
  Eigen::MatrixXd positions;
  assembly_.reduce(r1, r2, positions);
  blocks_->solveInPlace(positions);
  assembly_.recover(r1, positions, dx, dy);
}

// (r1, r2) minus the Newton matrix times (dx, dy), from A and the scaling
// themselves: the factor holds H^-1 of the eliminated blocks, whose rounding
// near the boundary the refinement must see to remove.
void KktSolver::newtonResidual(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
                               const Eigen::MatrixXd& dx, const Eigen::MatrixXd& dy,
                               Eigen::MatrixXd& e1, Eigen::MatrixXd& e2, Products& products) const {
  products_.multiplyBoth(dx, dy, products.ax, products.aty);
  e1.resize(numCols_, dx.cols());
  for (int j = 0; j < dx.cols(); ++j) {
    e1.col(j) = r1.col(j) + scaling_.applyH(dx.col(j)) - products.aty.col(j);
    // A normal column satisfies its equation by construction up to rounding.
    for (int col : assembly_.normalColumns()) e1(col, j) = 0.0;
  }
  e2 = r2 - products.ax;
}

}  // namespace conic
