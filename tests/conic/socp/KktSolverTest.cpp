/*
 * Compares the solver's factor and solve steps with a dense LU solution of the whole Newton
 * system, over the shared layouts and two seeds. In each round a random system gets a scaling from
 * two interior points, is factored once, and that one factorisation then serves a single
 * right-hand side and a pair of them.
 */
#include <gtest/gtest.h>

#include <Eigen/Core>
#include <climits>
#include <random>
#include <string>

#include "RandomSystem.h"
#include "conic/socp/ConeProduct.h"
#include "conic/socp/KktSolver.h"

namespace conic {
namespace newton_fixtures {
namespace {

TEST(KktSolverTest, MatchesTheDenseNewtonSystemForEveryBlockLayout) {
  for (const Layout& c : layouts()) {
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(c.name + " seed " + std::to_string(seed));
      System s = randomSystem(seed, c.numRows, c.groupRows, c.numDense, c.blocks);
      std::mt19937 rng(seed + 100);
      // The scaling has to be set before factor and denseNewtonSolve, as both read it from s.cones
      // and must see the same one.
      s.cones.updateScaling(interiorPoint(s.cones, rng), interiorPoint(s.cones, rng));
      KktSolver kkt(s.A, s.cones, c.threshold);
      // With INT_MAX no column is long enough to count as dense; otherwise the threshold lies
      // between the full columns and the sparse ones, which hold at most three entries.
      EXPECT_EQ(kkt.numDenseColumns(), c.threshold == INT_MAX ? 0 : c.numDense);
      ASSERT_TRUE(kkt.factor(s.cones));
      const Eigen::VectorXd r1 = randomVector(static_cast<int>(s.A.cols()), rng);
      const Eigen::VectorXd r2 = randomVector(static_cast<int>(s.A.rows()), rng);
      Eigen::VectorXd dx, dy, refX, refY;
      kkt.solve(r1, r2, dx, dy);
      denseNewtonSolve(s, r1, r2, refX, refY);
      // Both parts of the solution share one scale, so a small dy beside a large dx is held to the
      // size of the whole solution.
      const double scale = 1.0 + refX.lpNorm<Eigen::Infinity>() + refY.lpNorm<Eigen::Infinity>();
      EXPECT_LE((dx - refX).lpNorm<Eigen::Infinity>(), 1e-9 * scale);
      EXPECT_LE((dy - refY).lpNorm<Eigen::Infinity>(), 1e-9 * scale);

      // Two right-hand sides in one solve, the second of another size, each
      // as accurate as alone: a mixed-up column or a refinement step applied
      // to the wrong one shows here.
      Eigen::MatrixXd r1s(r1.size(), 2), r2s(r2.size(), 2), xs, ys;
      // Reversing the entries makes the second column more than a multiple of the first, so
      // swapped columns cannot pass by scaling alone.
      r1s << r1, -100.0 * r1.reverse();
      r2s << r2, 100.0 * r2.reverse();
      kkt.solveColumns(r1s, r2s, xs, ys);
      Eigen::VectorXd secondX, secondY;
      denseNewtonSolve(s, r1s.col(1), r2s.col(1), secondX, secondY);
      // The second solution is about a hundred times larger and gets its own scale; sharing it
      // would loosen the bound on the first column.
      const double secondScale =
          1.0 + secondX.lpNorm<Eigen::Infinity>() + secondY.lpNorm<Eigen::Infinity>();
      EXPECT_LE((xs.col(0) - refX).lpNorm<Eigen::Infinity>(), 1e-9 * scale);
      EXPECT_LE((ys.col(0) - refY).lpNorm<Eigen::Infinity>(), 1e-9 * scale);
      EXPECT_LE((xs.col(1) - secondX).lpNorm<Eigen::Infinity>(), 1e-9 * secondScale);
      EXPECT_LE((ys.col(1) - secondY).lpNorm<Eigen::Infinity>(), 1e-9 * secondScale);
    }
  }
}

}  // namespace
}  // namespace newton_fixtures
}  // namespace conic
