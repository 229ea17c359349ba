#include "conic/socp/InteriorPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace conic {

namespace {

constexpr double kReducedTolerance = 1e-6;
constexpr double kStepFraction = 0.99;
constexpr double kMinStep = 1e-10;
constexpr double kSolveAccuracy = 1e-2;

double infinityNorm(const Eigen::VectorXd& v) {
  return v.size() ? v.lpNorm<Eigen::Infinity>() : 0.0;
}

// Moves v into the interior of K along the identity when it is not inside.
void shiftIntoCone(const ConeProduct& cones, Eigen::VectorXd& v) {
  const double shift = cones.interiorShift(v);
  if (shift >= 0.0) v += (1.0 + shift) * cones.identity();
}

}  // namespace

InteriorPoint::InteriorPoint(const Eigen::SparseMatrix<double>& A, const Eigen::VectorXd& b,
                             const Eigen::VectorXd& c, ConeProduct cones, int denseThreshold)
    : A_(A), b_(b), c_(c), cones_(std::move(cones)), kkt_(A_, cones_, denseThreshold) {}

// Least-norm start: x closest to the origin with A x = b, z = c - A'y the
// smallest dual slack, both pushed into the cone.
bool InteriorPoint::start() {
  cones_.setIdentityScaling();
  if (!kkt_.factor(cones_)) return false;
  Eigen::MatrixXd r1 = Eigen::MatrixXd::Zero(A_.cols(), 2),
                  r2 = Eigen::MatrixXd::Zero(A_.rows(), 2);
  r2.col(0) = b_;
  r1.col(1) = c_;
  Eigen::MatrixXd dx, dy;
  kkt_.solveColumns(r1, r2, dx, dy);
  x_ = dx.col(0);
  shiftIntoCone(cones_, x_);
  y_ = dy.col(1);
  z_ = -dx.col(1);
  for (const ConeProduct::Block& block : cones_.blocks()) {
    if (block.kind == ConeProduct::Kind::Free) z_.segment(block.offset, block.size).setZero();
  }
  shiftIntoCone(cones_, z_);
  tau_ = 1.0;
  kappa_ = 1.0;
  if (!(x_.allFinite() && y_.allFinite() && z_.allFinite())) return false;
  formProducts();
  return true;
}

void InteriorPoint::formProducts() {
  Eigen::MatrixXd ax, aty;
  kkt_.multiplyBoth(x_, y_, ax, aty);
  ax_ = ax.col(0);
  aty_ = aty.col(0);
}

InteriorPoint::Residuals InteriorPoint::residuals() const {
  Residuals r;
  r.primal = ax_ - b_ * tau_;
  r.dual = aty_ + z_ - c_ * tau_;
  r.gap = c_.dot(x_) - b_.dot(y_) + kappa_;
  return r;
}

// A verdict is only ever drawn from residuals with A x and A'y formed
// afresh, not from the ones carried along the steps.
InteriorPoint::Verdict InteriorPoint::assessExactly(Residuals& r, double feasibilityTolerance,
                                                    double gapTolerance) {
  formProducts();
  r = residuals();
  return assess(r, feasibilityTolerance, gapTolerance);
}

double InteriorPoint::mu() const { return (x_.dot(z_) + tau_ * kappa_) / (cones_.degree() + 1); }

InteriorPoint::Verdict InteriorPoint::assess(const Residuals& r, double feasibilityTolerance,
                                             double gapTolerance) const {
  const double primal = infinityNorm(r.primal) / tau_ / std::max(1.0, infinityNorm(b_));
  const double dual = infinityNorm(r.dual) / tau_ / std::max(1.0, infinityNorm(c_));
  const double primalObjective = c_.dot(x_) / tau_;
  const double dualObjective = b_.dot(y_) / tau_;
  const double gap = std::abs(primalObjective - dualObjective) /
                     std::max(1.0, std::min(std::abs(primalObjective), std::abs(dualObjective)));
  if (primal <= feasibilityTolerance && dual <= feasibilityTolerance && gap <= gapTolerance) {
    return Verdict::Optimal;
  }
  // Farkas certificates: y with A'y + z = 0, z in K*, b'y > 0 proves A x = b
  // has no solution in K; x in K with A x = 0, c'x < 0 is an unbounded ray.
  const double by = b_.dot(y_);
  if (by > 0.0 && infinityNorm(r.dual + c_ * tau_) <= feasibilityTolerance * by) {
    return Verdict::PrimalInfeasible;
  }
  const double cx = c_.dot(x_);
  if (cx < 0.0 && infinityNorm(r.primal + b_ * tau_) <= feasibilityTolerance * -cx) {
    return Verdict::DualInfeasible;
  }
  return Verdict::Continue;
}

InteriorPoint::RightHandSide InteriorPoint::rightHandSide(const Residuals& r, double residualFactor,
                                                          const Eigen::VectorXd& xi) const {
  // Linearised complementarity lambda o (W dx + W^-1 dz) = xi gives
  // dz = W q - H dx with lambda o q = xi; eliminating dz leaves the KKT system.
  const Eigen::VectorXd q = cones_.divide(cones_.lambda(), xi);
  return {-residualFactor * r.dual - cones_.applyW(q), -residualFactor * r.primal};
}

InteriorPoint::Direction InteriorPoint::direction(const Residuals& r, double residualFactor,
                                                  double xiTau, const Eigen::VectorXd& x2,
                                                  const Eigen::VectorXd& y2,
                                                  const KktSolver::Products& products,
                                                  int column) const {
  Direction d;
  const double numerator = -residualFactor * r.gap - c_.dot(x2) + b_.dot(y2) - xiTau / tau_;
  const double denominator = c_.dot(x1_) - b_.dot(y1_) - kappa_ / tau_;
  d.tau = numerator / denominator;
  d.x = x2 + d.tau * x1_;
  d.y = y2 + d.tau * y1_;
  // dz from the dual equation rather than from W q - H dx: H is badly scaled
  // near the boundary, and this keeps the dual residual on its linear path.
  d.ax = products.ax.col(column) + d.tau * ax1_;
  d.aty = products.aty.col(column) + d.tau * aty1_;
  d.z = -residualFactor * r.dual - d.aty + d.tau * c_;
  for (const ConeProduct::Block& block : cones_.blocks()) {
    if (block.kind == ConeProduct::Kind::Free) d.z.segment(block.offset, block.size).setZero();
  }
  d.kappa = (xiTau - kappa_ * d.tau) / tau_;
  return d;
}

double InteriorPoint::maxStep(const Direction& d) const {
  // W maps K onto itself, so x + a dx in K exactly when lambda + a W dx is.
  const Eigen::VectorXd& lambda = cones_.lambda();
  double step = std::min(cones_.maxStep(lambda, cones_.applyW(d.x)),
                         cones_.maxStep(lambda, cones_.applyWinv(d.z)));
  if (d.tau < 0.0) step = std::min(step, -tau_ / d.tau);
  if (d.kappa < 0.0) step = std::min(step, -kappa_ / d.kappa);
  return step;
}

InteriorPoint::Result InteriorPoint::finish(Verdict verdict, bool reducedAccuracy,
                                            int iterations) const {
  Result result;
  result.iterations = iterations;
  result.denseColumns = kkt_.numDenseColumns();
  switch (verdict) {
    case Verdict::Optimal:
      result.status = reducedAccuracy ? SolutionStatus::NearOptimal : SolutionStatus::Optimal;
      result.x = x_ / tau_;
      break;
    case Verdict::PrimalInfeasible:
      result.status = SolutionStatus::PrimalInfeasible;
      break;
    case Verdict::DualInfeasible:
      result.status = SolutionStatus::DualInfeasible;
      result.x = x_ / -c_.dot(x_);
      break;
    case Verdict::Continue:
      result.status = SolutionStatus::NumericalError;
      result.message = "interior-point method stalled";
      result.x = x_ / tau_;
      break;
  }
  return result;
}

InteriorPoint::Result InteriorPoint::solve(int maxIterations, double tolerance, bool trace) {
  const double reducedTolerance = std::max(kReducedTolerance, tolerance);
  if (!start()) {
    Result failed = finish(Verdict::Continue, false, 0);
    failed.message = "could not factor the starting system";
    return failed;
  }
  for (int iteration = 0;; ++iteration) {
    Residuals r = residuals();
    if (assess(r, tolerance, tolerance) != Verdict::Continue) {
      const Verdict verdict = assessExactly(r, tolerance, tolerance);
      if (verdict != Verdict::Continue) return finish(verdict, false, iteration);
    }
    if (iteration == maxIterations) {
      Result result = finish(Verdict::Continue, false, iteration);
      result.status = SolutionStatus::MaxIterations;
      result.message = "iteration limit reached";
      return result;
    }
    cones_.updateScaling(x_, z_);
    if (!kkt_.factor(cones_))
      return finish(assessExactly(r, reducedTolerance, reducedTolerance), true, iteration);
    // The system with right-hand side (c, b) and the affine one share a solve.
    const Eigen::VectorXd& lambda = cones_.lambda();
    const Eigen::VectorXd lambdaSquared = cones_.product(lambda, lambda);
    const RightHandSide affineRhs = rightHandSide(r, 1.0, -lambdaSquared);
    Eigen::MatrixXd r1(A_.cols(), 2), r2(A_.rows(), 2), dx, dy;
    r1 << c_, affineRhs.r1;
    r2 << b_, affineRhs.r2;
    // Directions need no more accuracy than the progress they are for: a
    // solve residual far below the duality measure and the residuals of the
    // iterate is lost in the next step's rounding anyway.
    const double enough =
        kSolveAccuracy * std::min({mu(), infinityNorm(r.primal), infinityNorm(r.dual)});
    KktSolver::Products products;
    kkt_.solveColumns(r1, r2, dx, dy, enough, &products);
    x1_ = dx.col(0);
    y1_ = dy.col(0);
    ax1_ = products.ax.col(0);
    aty1_ = products.aty.col(0);
    const Direction affine = direction(r, 1.0, -tau_ * kappa_, dx.col(1), dy.col(1), products, 1);
    const double affineStep = std::min(1.0, maxStep(affine));
    const double sigma = std::pow(1.0 - affineStep, 3);
    const double target = sigma * mu();
    const Eigen::VectorXd xi = -lambdaSquared + target * cones_.identity() -
                               cones_.product(cones_.applyWinv(affine.z), cones_.applyW(affine.x));
    const double xiTau = -tau_ * kappa_ + target - affine.tau * affine.kappa;
    const RightHandSide rhs = rightHandSide(r, 1.0 - sigma, xi);
    Eigen::VectorXd x2, y2;
    kkt_.solve(rhs.r1, rhs.r2, x2, y2, enough, &products);
    const Direction d = direction(r, 1.0 - sigma, xiTau, x2, y2, products, 0);
    const double step = std::min(1.0, kStepFraction * maxStep(d));
    if (trace) {
      std::fprintf(stderr,
                   "socp %3d  pres %8.1e  dres %8.1e  mu %8.1e  tau %8.1e  kappa %8.1e  "
                   "pobj %14.7e  sigma %6.4f  step %6.4f\n",
                   iteration, infinityNorm(r.primal) / tau_, infinityNorm(r.dual) / tau_, mu(),
                   tau_, kappa_, c_.dot(x_) / tau_, sigma, step);
    }
    if (!(step > kMinStep) || !d.x.allFinite() || !d.z.allFinite() || !d.y.allFinite()) {
      return finish(assessExactly(r, reducedTolerance, reducedTolerance), true, iteration);
    }
    x_ += step * d.x;
    y_ += step * d.y;
    ax_ += step * d.ax;
    aty_ += step * d.aty;
    z_ += step * d.z;
    tau_ += step * d.tau;
    kappa_ += step * d.kappa;
  }
}

}  // namespace conic
