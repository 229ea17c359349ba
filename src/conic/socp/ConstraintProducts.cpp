/*
 * Splits A once, at construction, into a dense copy of the chosen columns and a sparse rest, then
 * forms A x and A'y together by combining the two parts. Callers keep the column numbering of A
 * throughout.
 */
#include "conic/socp/ConstraintProducts.h"

#include "conic/socp/MatrixKernels.h"

namespace conic {

ConstraintProducts::ConstraintProducts(const Eigen::SparseMatrix<double>& A,
                                       const std::vector<int>& denseColumns)
    : numRows_(static_cast<int>(A.rows())), denseColumns_(denseColumns) {
  // With four columns and column 2 dense, source becomes {0, 1, -1, 3}.
  std::vector<int> source(A.cols());
  for (int col = 0; col < A.cols(); ++col) source[col] = col;
  const int numDense = static_cast<int>(denseColumns_.size());
  for (int col : denseColumns_) source[col] = -1;
  denseA_.setZero(numRows_, numDense);
  for (int k = 0; k < numDense; ++k) denseA_.col(k) = A.col(denseColumns_[k]);
  sparseA_ = pickColumns(A, source);
}

// The dense columns go by blocks of rows small enough to stay in cache
// between the two products.
void ConstraintProducts::multiplyBoth(const Eigen::MatrixXd& x, const Eigen::MatrixXd& y,
                                      Eigen::MatrixXd& ax, Eigen::MatrixXd& aty) const {
  // The column count of x serves y too, so both must have the same number.
  const int k = static_cast<int>(x.cols());
  const int numDense = static_cast<int>(denseColumns_.size());
  Eigen::MatrixXd dense(numDense, k);
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numDense; ++c) dense(c, j) = x(denseColumns_[c], j);
  }
  // Cleared first because the sparse and the dense parts are both added to it.
  ax.setZero(numRows_, k);
  addSparseProduct(sparseA_, x, ax);
  sparseTransposedProduct(sparseA_, y, aty);
  // Each row block adds its share of the dense A'y, so the sum starts at zero.
  Eigen::MatrixXd denseT = Eigen::MatrixXd::Zero(numDense, k);
  forEachRowBlock(numRows_, [&](Eigen::Index first, Eigen::Index rows) {
    const auto block = denseA_.middleRows(first, rows);
    for (int j = 0; j < k; ++j) {
      ax.col(j).segment(first, rows).noalias() += block * dense.col(j);
      denseT.col(j).noalias() += block.transpose() * y.col(j).segment(first, rows);
    }
  });
  // Must follow the sparse transposed product, which fills aty; the dense rows are then assigned,
  // not added.
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numDense; ++c) aty(denseColumns_[c], j) = denseT(c, j);
  }
}

}  // namespace conic
