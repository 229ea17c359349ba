#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <climits>
#include <random>
#include <string>

#include "RandomSystem.h"
#include "conic/socp/BlockLdl.h"
#include "conic/socp/KktAssembly.h"
#include "conic/socp/KktPartition.h"

namespace conic {
namespace newton_fixtures {
namespace {

// The assembled matrix read back through the slots of its blocks, in
// positions; entries the blocks do not hold are zero.
Eigen::MatrixXd assembled(BlockLdl& blocks, int size) {
  Eigen::MatrixXd m = Eigen::MatrixXd::Zero(size, size);
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) {
      const double* at = blocks.slot(i, j);
      if (at) m(i, j) = *at;
    }
  }
  return m;
}

// Reducing the right-hand side, solving the assembled matrix densely and
// recovering the full solution must give the solution of the full Newton
// system: a wrong or missing entry, a share on the wrong rows or a slip in
// the reduction shows as a different solution. The small maximum component
// puts nodes into the sparse block too.
TEST(KktAssemblyTest, ReducedSystemGivesTheSolutionOfTheFullNewtonSystem) {
  for (const Layout& c : layouts()) {
    for (int maxDenseComponent : {100, 5}) {
      SCOPED_TRACE(c.name + " dense components up to " + std::to_string(maxDenseComponent));
      System s = randomSystem(3, c.numRows, c.groupRows, c.numDense, c.blocks);
      std::mt19937 rng(7);
      s.cones.updateScaling(interiorPoint(s.cones, rng), interiorPoint(s.cones, rng));
      KktAssembly assembly(s.A, s.cones, c.threshold);
      EXPECT_EQ(static_cast<int>(assembly.denseColumns().size()),
                c.threshold == INT_MAX ? 0 : c.numDense);
      const KktPartition::Links links = assembly.links();
      const KktPartition partition(assembly.numColumnNodes(), assembly.numRows(),
                                   assembly.denseNodes(), links, maxDenseComponent);
      BlockLdl blocks(partition, links);
      assembly.bind(partition, blocks);
      assembly.updateScaling(s.cones);
      assembly.assemble(0.0);
      const int size = partition.numNodes();
      const Eigen::MatrixXd m = assembled(blocks, size);
      EXPECT_LE((m - m.transpose()).lpNorm<Eigen::Infinity>(), 0.0);

      Eigen::MatrixXd r1(s.A.cols(), 2), r2(s.A.rows(), 2);
      r1 << randomVector(static_cast<int>(s.A.cols()), rng),
          randomVector(static_cast<int>(s.A.cols()), rng);
      r2 << randomVector(static_cast<int>(s.A.rows()), rng),
          randomVector(static_cast<int>(s.A.rows()), rng);
      Eigen::MatrixXd rhs, dx, dy;
      assembly.reduce(r1, r2, rhs);
      const Eigen::MatrixXd reduced = m.fullPivLu().solve(rhs);
      assembly.recover(r1, reduced, dx, dy);
      for (int j = 0; j < 2; ++j) {
        Eigen::VectorXd refX, refY;
        denseNewtonSolve(s, r1.col(j), r2.col(j), refX, refY);
        const double scale = 1.0 + refX.lpNorm<Eigen::Infinity>() + refY.lpNorm<Eigen::Infinity>();
        EXPECT_LE((dx.col(j) - refX).lpNorm<Eigen::Infinity>(), 1e-9 * scale) << j;
        EXPECT_LE((dy.col(j) - refY).lpNorm<Eigen::Infinity>(), 1e-9 * scale) << j;
      }

      // The regularisation: -d on the column nodes, +d on the rows, and
      // nothing else; assembling again starts from zero.
      const double delta = 0.25;
      assembly.assemble(delta);
      Eigen::MatrixXd shift = assembled(blocks, size) - m;
      for (int p = 0; p < size; ++p) {
        const bool column = partition.isColumnNode(partition.nodeAt(p));
        EXPECT_NEAR(shift(p, p), column ? -delta : delta, 1e-12) << p;
        shift(p, p) = 0.0;
      }
      EXPECT_LE(shift.lpNorm<Eigen::Infinity>(), 1e-15);
    }
  }
}

}  // namespace
}  // namespace newton_fixtures
}  // namespace conic
