#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/SparseCore>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "conic/socp/ConeProduct.h"
#include "conic/socp/KktSolver.h"

namespace conic {
namespace {

using Kind = ConeProduct::Kind;

// A random system with the shapes the factor treats apart: every column
// touches two rows of its group (groups of groupRows rows, so the sparse part
// falls into components no larger than a group and its cones), column r also
// touches row r (full row rank), and the first numDense columns touch every row, the last one
// among them: no other column reaches it.
struct System {
  Eigen::SparseMatrix<double> A;
  ConeProduct cones;
};

System randomSystem(unsigned seed, int numRows, int groupRows, int numDense,
                    const std::vector<ConeProduct::Block>& blocks) {
  const int n = blocks.back().offset + blocks.back().size;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<Eigen::Triplet<double>> entries;
  const int sparseRows = numRows - 1;
  // A second-order block keeps to the group of its first column.
  std::vector<int> groupColumn(n);
  for (const ConeProduct::Block& block : blocks) {
    for (int col = block.offset; col < block.offset + block.size; ++col) {
      groupColumn[col] = block.kind == Kind::SecondOrder ? block.offset : col;
    }
  }
  for (int col = 0; col < n; ++col) {
    if (col < numDense) {
      for (int r = 0; r < numRows; ++r) entries.emplace_back(r, col, value(rng));
      continue;
    }
    const int group = (groupColumn[col] % sparseRows) / groupRows;
    const int first = group * groupRows;
    const int size = std::min(groupRows, sparseRows - first);
    std::uniform_int_distribution<int> row(first, first + size - 1);
    entries.emplace_back(row(rng), col, value(rng));
    entries.emplace_back(row(rng), col, value(rng));
    if (col < sparseRows) entries.emplace_back(col, col, 2.0);
  }
  System s{Eigen::SparseMatrix<double>(numRows, n), ConeProduct(blocks, n)};
  s.A.setFromTriplets(entries.begin(), entries.end());
  s.A.makeCompressed();
  return s;
}

// An interior point of the cones: heads well above the tails.
Eigen::VectorXd interiorPoint(const ConeProduct& cones, std::mt19937& rng) {
  std::uniform_real_distribution<double> value(0.1, 1.0);
  Eigen::VectorXd v(cones.dimension());
  for (int i = 0; i < v.size(); ++i) v[i] = value(rng);
  for (const ConeProduct::Block& block : cones.blocks()) {
    if (block.kind == Kind::SecondOrder) v[block.offset] += block.size;
  }
  return v;
}

// The Newton system [-H A'; A 0] [dx; dy] = [r1; r2] formed densely and
// solved by full-pivot LU, with H taken column by column from the cones.
void denseReference(const System& s, const Eigen::VectorXd& r1, const Eigen::VectorXd& r2,
                    Eigen::VectorXd& dx, Eigen::VectorXd& dy) {
  const int n = static_cast<int>(s.A.cols());
  const int m = static_cast<int>(s.A.rows());
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(n + m, n + m);
  for (int j = 0; j < n; ++j) k.col(j).head(n) = -s.cones.applyH(Eigen::VectorXd::Unit(n, j));
  k.topRightCorner(n, m) = Eigen::MatrixXd(s.A).transpose();
  k.bottomLeftCorner(m, n) = Eigen::MatrixXd(s.A);
  Eigen::VectorXd rhs(n + m);
  rhs << r1, r2;
  const Eigen::VectorXd sol = k.fullPivLu().solve(rhs);
  dx = sol.head(n);
  dy = sol.tail(m);
}

struct Case {
  std::string name;
  int numRows;
  int groupRows;
  int numDense;
  int threshold;
  std::vector<ConeProduct::Block> blocks;
};

// Small groups give many dense components, one group of all rows a
// component too large for a dense block; the dense columns go to the tail
// unless the threshold keeps them in, and a free column among them has no
// scaling of its own. The second-order blocks of small groups touch few rows
// and are folded into the normal matrix; those of the large group stay apart.
std::vector<Case> cases() {
  const std::vector<ConeProduct::Block> small = {{Kind::NonNegative, 0, 30},
                                                 {Kind::SecondOrder, 30, 4},
                                                 {Kind::SecondOrder, 34, 3},
                                                 {Kind::Free, 37, 2},
                                                 {Kind::SecondOrder, 39, 5}};
  const std::vector<ConeProduct::Block> large = {{Kind::Free, 0, 1},
                                                 {Kind::NonNegative, 1, 90},
                                                 {Kind::SecondOrder, 91, 6},
                                                 {Kind::SecondOrder, 97, 5},
                                                 {Kind::NonNegative, 102, 40}};
  return {
      {"ComponentsWithTail", 13, 3, 3, 8, small},
      {"ComponentsWithoutTail", 13, 3, 3, INT_MAX, small},
      {"LargeComponentWithTail", 121, 120, 3, 20, large},
      {"LargeComponentWithoutTail", 121, 120, 3, INT_MAX, large},
  };
}

TEST(KktSolverTest, MatchesTheDenseNewtonSystemForEveryBlockLayout) {
  for (const Case& c : cases()) {
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(c.name + " seed " + std::to_string(seed));
      System s = randomSystem(seed, c.numRows, c.groupRows, c.numDense, c.blocks);
      std::mt19937 rng(seed + 100);
      s.cones.updateScaling(interiorPoint(s.cones, rng), interiorPoint(s.cones, rng));
      KktSolver kkt(s.A, s.cones, c.threshold);
      EXPECT_EQ(kkt.numDenseColumns(), c.threshold == INT_MAX ? 0 : c.numDense);
      ASSERT_TRUE(kkt.factor(s.cones));
      std::uniform_real_distribution<double> value(-1.0, 1.0);
      Eigen::VectorXd r1(s.A.cols()), r2(s.A.rows());
      for (int i = 0; i < r1.size(); ++i) r1[i] = value(rng);
      for (int i = 0; i < r2.size(); ++i) r2[i] = value(rng);
      Eigen::VectorXd dx, dy, refX, refY;
      kkt.solve(r1, r2, dx, dy);
      denseReference(s, r1, r2, refX, refY);
      const double scale = 1.0 + refX.lpNorm<Eigen::Infinity>() + refY.lpNorm<Eigen::Infinity>();
      EXPECT_LE((dx - refX).lpNorm<Eigen::Infinity>(), 1e-9 * scale);
      EXPECT_LE((dy - refY).lpNorm<Eigen::Infinity>(), 1e-9 * scale);

      // Two right-hand sides in one solve, the second of another size, each
      // as accurate as alone: a mixed-up column or a refinement step applied
      // to the wrong one shows here.
      Eigen::MatrixXd r1s(r1.size(), 2), r2s(r2.size(), 2), xs, ys;
      r1s << r1, -100.0 * r1.reverse();
      r2s << r2, 100.0 * r2.reverse();
      kkt.solveColumns(r1s, r2s, xs, ys);
      Eigen::VectorXd secondX, secondY;
      denseReference(s, r1s.col(1), r2s.col(1), secondX, secondY);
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
}  // namespace conic
