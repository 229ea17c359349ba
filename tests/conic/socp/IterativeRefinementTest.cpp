#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <random>

#include "conic/socp/IterativeRefinement.h"

namespace conic {
namespace {

// A dense system K (x, y) = (r1, r2) whose one-pass solve uses the matrix
// scale K + E, E random of the given size, so each refinement step gains
// about a fixed factor; the residual is exact and hands back B x and C y as
// its products.
class PerturbedSystem {
 public:
  PerturbedSystem(int n1, int n2, double perturbation, unsigned seed, double scale = 1.0)
      : n1_(n1), n2_(n2) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const int n = n1 + n2;
    k_.resize(n, n);
    Eigen::MatrixXd e(n, n);
    for (int i = 0; i < n * n; ++i) {
      k_.data()[i] = value(rng);
      e.data()[i] = perturbation * value(rng);
    }
    k_ += n * Eigen::MatrixXd::Identity(n, n);
    b_ = Eigen::MatrixXd::Random(3, n1);
    c_ = Eigen::MatrixXd::Random(4, n2);
    approximate_ = (scale * k_ + e).partialPivLu();
  }

  RefinedSystem system() {
    return {[this](const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, Eigen::MatrixXd& x,
                   Eigen::MatrixXd& y) {
              ++solves_;
              Eigen::MatrixXd r(n1_ + n2_, r1.cols());
              r << r1, r2;
              const Eigen::MatrixXd z = approximate_.solve(r);
              x = z.topRows(n1_);
              y = z.bottomRows(n2_);
            },
            [this](const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, const Eigen::MatrixXd& x,
                   const Eigen::MatrixXd& y, Eigen::MatrixXd& e1, Eigen::MatrixXd& e2,
                   NewtonProducts& products) {
              Eigen::MatrixXd z(n1_ + n2_, x.cols());
              z << x, y;
              const Eigen::MatrixXd kz = k_ * z;
              e1 = r1 - kz.topRows(n1_);
              e2 = r2 - kz.bottomRows(n2_);
              products.ax = b_ * x;
              products.aty = c_ * y;
            }};
  }

  Eigen::MatrixXd exact(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2) const {
    Eigen::MatrixXd r(n1_ + n2_, r1.cols());
    r << r1, r2;
    return k_.fullPivLu().solve(r);
  }
  const Eigen::MatrixXd& b() const { return b_; }
  const Eigen::MatrixXd& c() const { return c_; }
  int solves() const { return solves_; }

 private:
  int n1_, n2_;
  Eigen::MatrixXd k_, b_, c_;
  Eigen::PartialPivLU<Eigen::MatrixXd> approximate_;
  int solves_ = 0;
};

struct Outcome {
  Eigen::MatrixXd x, y;
  NewtonProducts products;
  int solves;
};

Outcome refine(PerturbedSystem& s, const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
               double enough) {
  Outcome o;
  const int before = s.solves();
  refineColumns(s.system(), r1, r2, o.x, o.y, enough, &o.products);
  o.solves = s.solves() - before;
  return o;
}

double relativeError(const Outcome& o, const Eigen::MatrixXd& exact, int j) {
  Eigen::VectorXd z(exact.rows());
  z << o.x.col(j), o.y.col(j);
  return (z - exact.col(j)).lpNorm<Eigen::Infinity>() /
         (1.0 + exact.col(j).lpNorm<Eigen::Infinity>());
}

// Columns of very different sizes each reach the rounding level of their
// own right-hand side, with the products of the solution returned.
TEST(IterativeRefinementTest, RefinesEachColumnToItsRoundingLevel) {
  PerturbedSystem s(12, 8, 0.01, 1);
  Eigen::MatrixXd r1 = Eigen::MatrixXd::Random(12, 2), r2 = Eigen::MatrixXd::Random(8, 2);
  r1.col(1) *= 1e6;
  r2.col(1) *= 1e6;
  const Outcome o = refine(s, r1, r2, 0.0);
  const Eigen::MatrixXd exact = s.exact(r1, r2);
  for (int j = 0; j < 2; ++j) EXPECT_LE(relativeError(o, exact, j), 1e-12) << j;
  EXPECT_GT(o.solves, 2);
  EXPECT_LE((o.products.ax - s.b() * o.x).lpNorm<Eigen::Infinity>(),
            1e-12 * (1.0 + o.products.ax.lpNorm<Eigen::Infinity>()));
  EXPECT_LE((o.products.aty - s.c() * o.y).lpNorm<Eigen::Infinity>(),
            1e-12 * (1.0 + o.products.aty.lpNorm<Eigen::Infinity>()));
}

// A residual already at the target needs no step; a caller's `enough`
// saves steps; a step that raises the residual is not taken.
TEST(IterativeRefinementTest, StopsAtTheTargetAndKeepsOnlyImprovingSteps) {
  const Eigen::MatrixXd r1 = Eigen::MatrixXd::Random(6, 1), r2 = Eigen::MatrixXd::Random(4, 1);

  PerturbedSystem exactSolve(6, 4, 0.0, 2);
  EXPECT_EQ(refine(exactSolve, r1, r2, 0.0).solves, 1);

  PerturbedSystem slow(6, 4, 0.02, 3);
  const int full = refine(slow, r1, r2, 0.0).solves;
  const Outcome loose = refine(slow, r1, r2, 1e-2);
  EXPECT_LT(loose.solves, full);
  Eigen::MatrixXd residual1, residual2;
  NewtonProducts unused;
  slow.system().residual(r1, r2, loose.x, loose.y, residual1, residual2, unused);
  EXPECT_LE(std::max(residual1.lpNorm<Eigen::Infinity>(), residual2.lpNorm<Eigen::Infinity>()),
            1e-2);

  // A solve with -K: its correction triples the first solution, which
  // doubles the residual, so the first solve is what comes back.
  PerturbedSystem diverging(6, 4, 0.0, 4, -1.0);
  const Outcome o = refine(diverging, r1, r2, 0.0);
  EXPECT_EQ(o.solves, 2);
  Eigen::MatrixXd x, y;
  diverging.system().solveOnce(r1, r2, x, y);
  EXPECT_EQ(o.x, x);
  EXPECT_EQ(o.y, y);
}

}  // namespace
}  // namespace conic
