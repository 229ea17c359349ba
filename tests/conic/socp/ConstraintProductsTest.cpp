/*
 * Checks the sparse and row-block matrix products against the same products formed by plain Eigen
 * dense arithmetic. A test draws a seeded sparse matrix, copies it to a dense one as the
 * reference, runs the product under test and measures the gap with a scaled largest-entry error.
 * The first test goes through the class that splits columns into sparse and dense ones; the second
 * calls the free kernels directly. The bound of 1e-14 leaves room for rounding from a different
 * summation order, but not for a lost or doubled entry of ordinary size.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <random>
#include <string>
#include <vector>

#include "conic/socp/ConstraintProducts.h"
#include "conic/socp/MatrixKernels.h"

namespace conic {
namespace {

// More rows than one block of the row walks, so their block boundaries are
// crossed; about a tenth of the entries set.
Eigen::SparseMatrix<double> randomSparse(int rows, int cols, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::bernoulli_distribution present(0.1);
  std::vector<Eigen::Triplet<double>> entries;
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i) {
      // The value is drawn only for entries that are present, from the same generator, so changing
      // the loop order or the draws gives a different matrix for the same seed.
      if (present(rng)) entries.emplace_back(i, j, value(rng));
    }
  }
  Eigen::SparseMatrix<double> a(rows, cols);
  a.setFromTriplets(entries.begin(), entries.end());
  a.makeCompressed();
  return a;
}

// Columns with zeros in them, which the sparse product skips.
Eigen::MatrixXd withZeros(Eigen::MatrixXd m) {
  // Only column 0 gets zeros, at rows 0, 3, 6 and so on; the other columns keep theirs, so
  // skipping a whole row because its first entry is zero would give a wrong product.
  for (Eigen::Index i = 0; i < m.rows(); i += 3) m(i, 0) = 0.0;
  return m;
}

// Largest absolute entry of a - b over one plus the largest of the reference b: absolute for a
// small b, relative for a large one. A gap of 2e-14 with entries of b up to 3 gives 5e-15.
double error(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
  return (a - b).lpNorm<Eigen::Infinity>() / (1.0 + b.lpNorm<Eigen::Infinity>());
}

TEST(ConstraintProductsTest, BothProductsMatchDenseOnesForAnySplitOfTheColumns) {
  const int rows = 600, cols = 40;
  const Eigen::SparseMatrix<double> a = randomSparse(rows, cols, 1);
  const Eigen::MatrixXd dense(a);
  // No dense column, a single one, an unsorted set with the first and last columns, and all forty,
  // which leaves the sparse part empty.
  const std::vector<std::vector<int>> splits = {{}, {3}, {39, 0, 17, 5}, [] {
                                                  std::vector<int> all(cols);
                                                  for (int c = 0; c < cols; ++c) all[c] = c;
                                                  return all;
                                                }()};
  for (const std::vector<int>& split : splits) {
    SCOPED_TRACE(std::to_string(split.size()) + " dense columns");
    const ConstraintProducts products(a, split);
    const Eigen::MatrixXd x = withZeros(Eigen::MatrixXd::Random(cols, 3));
    const Eigen::MatrixXd y = withZeros(Eigen::MatrixXd::Random(rows, 3));
    // The outputs start with a wrong shape and stale sevens, or empty, so multiplyBoth has to size
    // and overwrite them itself.
    Eigen::MatrixXd ax = Eigen::MatrixXd::Constant(5, 1, 7.0), aty;
    products.multiplyBoth(x, y, ax, aty);
    EXPECT_LE(error(ax, dense * x), 1e-14);
    EXPECT_LE(error(aty, dense.transpose() * y), 1e-14);
  }
}

TEST(ConstraintProductsTest, KernelsMatchDenseProducts) {
  const Eigen::SparseMatrix<double> a = randomSparse(300, 20, 2);
  const Eigen::MatrixXd dense(a);
  const Eigen::MatrixXd x = withZeros(Eigen::MatrixXd::Random(20, 2));
  const Eigen::MatrixXd y = Eigen::MatrixXd::Random(300, 2);

  // The sparse product adds to what is there.
  const Eigen::MatrixXd start = Eigen::MatrixXd::Random(300, 2);
  Eigen::MatrixXd sum = start;
  addSparseProduct(a, x, sum);
  EXPECT_LE(error(sum, start + dense * x), 1e-14);
  Eigen::MatrixXd aty;
  sparseTransposedProduct(a, y, aty);
  EXPECT_LE(error(aty, dense.transpose() * y), 1e-14);

  // Picked columns in any order, repeated, or empty for -1.
  const std::vector<int> source = {4, -1, 19, 4, 0};
  const Eigen::MatrixXd picked(pickColumns(a, source));
  // The shape is asserted, not just expected, because the loop below indexes these columns.
  ASSERT_EQ(picked.rows(), 300);
  ASSERT_EQ(picked.cols(), 5);
  for (std::size_t k = 0; k < source.size(); ++k) {
    const Eigen::VectorXd expected =
        source[k] < 0 ? Eigen::VectorXd::Zero(300) : Eigen::VectorXd(dense.col(source[k]));
    // Picking copies values without arithmetic, so exact equality holds and no tolerance is
    // needed.
    EXPECT_EQ(Eigen::VectorXd(picked.col(k)), expected) << k;
  }

  // The row-block walks over a row-major matrix.
  using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const RowMatrix m = RowMatrix::Random(600, 7);
  const Eigen::MatrixXd v = Eigen::MatrixXd::Random(7, 2), w = Eigen::MatrixXd::Random(600, 2);
  Eigen::MatrixXd out(600, 2);
  productByRows(m, v, out);
  EXPECT_LE(error(out, m * v), 1e-14);
  Eigen::MatrixXd reduced = Eigen::MatrixXd::Random(7, 2);
  // Evaluated into a matrix of its own before the call, since the kernel then updates reduced in
  // place.
  const Eigen::MatrixXd expected = reduced - m.transpose() * w;
  subtractTransposedProductByRows(m, w, reduced);
  EXPECT_LE(error(reduced, expected), 1e-14);
}

}  // namespace
}  // namespace conic
