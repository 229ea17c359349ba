/*
 * Builds the random inputs and reference answers that the Newton system tests share. The layouts
 * fix the shapes, randomSystem turns one into a constraint matrix with its cones, interiorPoint
 * supplies points for the scaling, and denseNewtonSolve gives the solution to compare with. Link
 * graphs for the partition are drawn separately, without a matrix. Results depend on the seed and,
 * where a generator is passed in, on the order of the calls that advance it.
 */
#include "RandomSystem.h"

#include <Eigen/Dense>
#include <algorithm>
#include <climits>

namespace conic {
namespace newton_fixtures {

using Kind = ConeProduct::Kind;

// The first numDense columns are full; every other column keeps its two random entries within one
// group of groupRows rows, which lets the system fall apart into components once the dense columns
// are set aside. The blocks must be non-empty, cover the columns without gaps and end with the
// last column, since n is read from the last one.
System randomSystem(unsigned seed, int numRows, int groupRows, int numDense,
                    const std::vector<ConeProduct::Block>& blocks) {
  const int n = blocks.back().offset + blocks.back().size;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<Eigen::Triplet<double>> entries;
  // The last row is kept out of the groups, so only the dense columns have entries in it.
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
    // With 12 sparse rows in groups of 3, column 20 gives 20 % 12 = 8 and 8 / 3 = 2, so its
    // entries fall in rows 6 to 8. The cone block at 30 to 33 uses column 30 throughout and lands
    // in the same group.
    const int group = (groupColumn[col] % sparseRows) / groupRows;
    const int first = group * groupRows;
    // The last group is shorter when groupRows does not divide sparseRows.
    const int size = std::min(groupRows, sparseRows - first);
    std::uniform_int_distribution<int> row(first, first + size - 1);
    entries.emplace_back(row(rng), col, value(rng));
    entries.emplace_back(row(rng), col, value(rng));
    if (col < sparseRows) entries.emplace_back(col, col, 2.0);
  }
  System s{Eigen::SparseMatrix<double>(numRows, n), ConeProduct(blocks, n)};
  // Triplets at the same place are summed, so two draws on one row, or a draw on the diagonal,
  // merge into one entry.
  s.A.setFromTriplets(entries.begin(), entries.end());
  s.A.makeCompressed();
  return s;
}

Eigen::VectorXd interiorPoint(const ConeProduct& cones, std::mt19937& rng) {
  std::uniform_real_distribution<double> value(0.1, 1.0);
  Eigen::VectorXd v(cones.dimension());
  for (int i = 0; i < v.size(); ++i) v[i] = value(rng);
  for (const ConeProduct::Block& block : cones.blocks()) {
    // Raising the leading entry by the block size puts it above the norm of the rest: for size 4
    // it is at least 4.1, while three entries of at most 1 have a norm of at most 1.74.
    if (block.kind == Kind::SecondOrder) v[block.offset] += block.size;
  }
  return v;
}

Eigen::VectorXd randomVector(int size, std::mt19937& rng) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Eigen::VectorXd v(size);
  for (int i = 0; i < size; ++i) v[i] = value(rng);
  return v;
}

// Forms the full matrix [-H A'; A 0] and solves it by LU with full pivoting, as it is indefinite.
// H is taken at the current scaling of s.cones, so updateScaling must come first. The cost is
// cubic in n + m, which suits only small systems.
void denseNewtonSolve(const System& s, const Eigen::VectorXd& r1, const Eigen::VectorXd& r2,
                      Eigen::VectorXd& dx, Eigen::VectorXd& dy) {
  const int n = static_cast<int>(s.A.cols());
  const int m = static_cast<int>(s.A.rows());
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(n + m, n + m);
  // applyH gives only products, so H is read off column by column from unit vectors.
  for (int j = 0; j < n; ++j) k.col(j).head(n) = -s.cones.applyH(Eigen::VectorXd::Unit(n, j));
  k.topRightCorner(n, m) = Eigen::MatrixXd(s.A).transpose();
  k.bottomLeftCorner(m, n) = Eigen::MatrixXd(s.A);
  Eigen::VectorXd rhs(n + m);
  rhs << r1, r2;
  const Eigen::VectorXd sol = k.fullPivLu().solve(rhs);
  dx = sol.head(n);
  dy = sol.tail(m);
}

std::vector<Layout> layouts() {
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
  // Four groups of 3 rows give small components, one group of 120 a large one. Thresholds 8 and 20
  // lie between the sparse columns, with at most 3 entries, and the full ones with 13 or 121;
  // INT_MAX turns the dense treatment off and with it the tail.
  return {
      {"ComponentsWithTail", 13, 3, 3, 8, small},
      {"ComponentsWithoutTail", 13, 3, 3, INT_MAX, small},
      {"LargeComponentWithTail", 121, 120, 3, 20, large},
      {"LargeComponentWithoutTail", 121, 120, 3, INT_MAX, large},
  };
}

LinkGraph randomLinkGraph(const LinkShape& shape, unsigned seed) {
  std::mt19937 rng(seed);
  const int numDense = shape.numDense;
  // Column nodes come first and rows after them. Non-dense columns start at numDense, which must
  // be below numColumnNodes for the range to be valid.
  std::uniform_int_distribution<int> column(numDense, shape.numColumnNodes - 1),
      row(shape.numColumnNodes, shape.numColumnNodes + shape.numRows - 1);
  LinkGraph g{
      shape.numColumnNodes, shape.numRows, std::vector<bool>(shape.numColumnNodes, false), {}};
  for (int a = 0; a < numDense; ++a) {
    g.dense[a] = true;
    for (int k = 0; k < shape.numRows / 2; ++k) {
      const int r = row(rng);
      // Alternating the two ends checks that a link counts the same whichever way round it is
      // given.
      if (k % 2 == 0) {
        g.links.emplace_back(a, r);
      } else {
        g.links.emplace_back(r, a);
      }
    }
  }
  for (int k = 0; k < shape.numLinks; ++k) {
    // The remainder of k by 3 picks the kind: 0 links two rows, 1 a column and a row, 2 two
    // columns. Both ends may be the same node, which gives a self-link.
    const int first = k % 3 == 0 ? row(rng) : column(rng);
    const int second = k % 3 == 2 ? column(rng) : row(rng);
    g.links.emplace_back(first, second);
  }
  // Repeats one link so that duplicates are covered too; a graph without links stays empty.
  if (!g.links.empty()) g.links.push_back(g.links.front());
  return g;
}

}  // namespace newton_fixtures
}  // namespace conic
