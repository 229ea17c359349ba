#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "RandomSystem.h"
#include "conic/socp/BlockLdl.h"
#include "conic/socp/KktPartition.h"

namespace conic {
namespace newton_fixtures {
namespace {

// A quasidefinite matrix on random links, written through the slots: random
// off-diagonal values, diagonals that dominate their rows within the column
// block (negative) and the row block (positive). It is kept densely, in
// positions, beside the blocks.
class Fixture {
 public:
  Fixture(const LinkShape& shape, unsigned seed)
      : rng_(seed + 1000), graph_(randomLinkGraph(shape, seed)), links_(graph_.links) {
    partition_.emplace(graph_.numColumnNodes, graph_.numRows, graph_.dense, links_,
                       shape.maxDenseComponent);
    blocks_.emplace(*partition_, links_);
  }

  const KktPartition& partition() const { return *partition_; }
  bool linked(int i, int j) const {
    const KktPartition& p = *partition_;
    return std::any_of(links_.begin(), links_.end(), [&](const std::pair<int, int>& link) {
      const int a = p.position(link.first), b = p.position(link.second);
      return (a == i && b == j) || (a == j && b == i);
    });
  }
  BlockLdl& blocks() { return *blocks_; }

  // Fresh values everywhere; with keepCoupling, the entries between the
  // blocks and the tail stay as they are, as a refactor leaves them.
  Eigen::MatrixXd fill(bool keepCoupling) {
    const KktPartition& p = *partition_;
    const int n = p.numNodes();
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd next = Eigen::MatrixXd::Zero(n, n);
    for (const auto& [a, b] : links_) {
      const int i = p.position(a), j = p.position(b);
      const bool coupling = std::min(i, j) < p.tailFirst() && std::max(i, j) >= p.tailFirst();
      next(i, j) = next(j, i) = keepCoupling && coupling ? matrix_(i, j) : value(rng_);
    }
    for (int i = 0; i < n; ++i) {
      const bool column = p.isColumnNode(p.nodeAt(i));
      double sum = 0.0;
      for (int j = 0; j < n; ++j) {
        if (j != i && p.isColumnNode(p.nodeAt(j)) == column) sum += std::abs(next(i, j));
      }
      next(i, i) = (column ? -1.0 : 1.0) * (1.0 + sum + std::abs(value(rng_)));
    }
    if (!keepCoupling) {
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
          if (double* at = blocks_->slot(i, j)) *at = 0.0;
        }
      }
    } else {
      blocks_->clearBlocks();
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= i; ++j) {
        if (next(i, j) == 0.0) continue;
        const bool coupling = j < p.tailFirst() && i >= p.tailFirst();
        if (keepCoupling && coupling) continue;
        double* at = blocks_->slot(i, j);
        EXPECT_NE(at, nullptr) << "no slot for " << i << ", " << j;
        if (at) *at += next(i, j);
      }
    }
    matrix_ = next;
    return next;
  }

  Eigen::MatrixXd randomRhs(int columns) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd r(partition_->numNodes(), columns);
    for (int i = 0; i < r.size(); ++i) r.data()[i] = value(rng_);
    return r;
  }

 private:
  std::mt19937 rng_;
  LinkGraph graph_;
  const KktPartition::Links& links_;
  std::optional<KktPartition> partition_;
  std::optional<BlockLdl> blocks_;
  Eigen::MatrixXd matrix_;
};

const std::vector<LinkShape> kShapes = {
    {"DenseComponentsAndTail", 25, 30, 3, 30, 100},
    {"DenseComponentsNoTail", 25, 30, 0, 30, 100},
    {"SparseBlockAndTail", 25, 30, 2, 60, 6},
    {"SparseBlockOnly", 20, 25, 0, 150, 4},
};

// Factor and solve against a dense LU of the same matrix, for two
// right-hand sides at once, and again after a refactor with new values
// in every block but the coupling.
TEST(BlockLdlTest, SolvesLikeADenseSolveAndAgainAfterARefactor) {
  for (const LinkShape& c : kShapes) {
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(c.name + " seed " + std::to_string(seed));
      Fixture f(c, seed);
      for (bool keepCoupling : {false, true}) {
        const Eigen::MatrixXd m = f.fill(keepCoupling);
        ASSERT_TRUE(f.blocks().factor());
        const Eigen::MatrixXd rhs = f.randomRhs(2);
        Eigen::MatrixXd x = rhs;
        f.blocks().solveInPlace(x);
        const Eigen::MatrixXd reference = m.fullPivLu().solve(rhs);
        EXPECT_LE((x - reference).lpNorm<Eigen::Infinity>(),
                  1e-10 * (1.0 + reference.lpNorm<Eigen::Infinity>()));
      }
    }
  }
}

// Storage exactly where the blocks need it: every entry of a dense block,
// the linked entries and the diagonal of the sparse block, and nothing
// between different blocks; a wrongly signed pivot fails the factor.
TEST(BlockLdlTest, HasSlotsExactlyWithinTheBlocksAndRejectsWrongPivotSigns) {
  for (const LinkShape& c : kShapes) {
    SCOPED_TRACE(c.name);
    Fixture f(c, 5);
    const KktPartition& p = f.partition();
    auto sparse = [&](int q) { return q >= p.sparseFirst() && q < p.tailFirst(); };
    for (int i = 0; i < p.tailFirst(); ++i) {
      for (int j = 0; j <= i; ++j) {
        const bool sameDense = p.componentOf(i) >= 0 && p.componentOf(i) == p.componentOf(j);
        const bool sparseEntry = sparse(i) && sparse(j) && (i == j || f.linked(i, j));
        EXPECT_EQ(f.blocks().slot(i, j) != nullptr, sameDense || sparseEntry) << i << ", " << j;
      }
    }
    for (int position : {0, p.tailFirst() - 1, p.numNodes() - 1}) {
      if (position < 0) continue;
      f.fill(false);
      ASSERT_TRUE(f.blocks().factor());
      f.fill(false);
      // Far beyond what the rest of the matrix could make up for, so the
      // inertia differs from the one the signs promise.
      double* pivot = f.blocks().slot(position, position);
      *pivot = *pivot < 0.0 ? 1e6 : -1e6;
      EXPECT_FALSE(f.blocks().factor()) << "position " << position;
    }
  }
}

}  // namespace
}  // namespace newton_fixtures
}  // namespace conic
