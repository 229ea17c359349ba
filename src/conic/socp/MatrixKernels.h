#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <algorithm>
#include <vector>

namespace conic {

// Products the Newton solves repeat many times per iteration, written out
// by hand where the library's general versions spend more on setting up or
// iterating than on the arithmetic.

// out (+)= a x and out = a' y for every column, straight over the compressed
// columns of a. out of the first must already have the rows of a.
void addSparseProduct(const Eigen::SparseMatrix<double>& a, const Eigen::MatrixXd& x,
                      Eigen::MatrixXd& out);
void sparseTransposedProduct(const Eigen::SparseMatrix<double>& a, const Eigen::MatrixXd& y,
                             Eigen::MatrixXd& out);

// Column k of the result is column source[k] of a, or empty for -1; built
// straight in compressed form, without triplets to sort.
Eigen::SparseMatrix<double> pickColumns(const Eigen::SparseMatrix<double>& a,
                                        const std::vector<int>& source);

// Rows of a dense matrix taken at a time by the walks below: blocks small
// enough to stay in cache while several products use them.
constexpr Eigen::Index kRowBlock = 256;

// Calls visit(first, rows) for consecutive blocks of at most kRowBlock of
// numRows rows.
template <typename Visit>
void forEachRowBlock(Eigen::Index numRows, Visit visit) {
  for (Eigen::Index first = 0; first < numRows; first += kRowBlock) {
    visit(first, std::min<Eigen::Index>(kRowBlock, numRows - first));
  }
}

// out = m v and out -= m' v for each column of v, block by block: m is read
// from memory once however many columns there are, and each column is a
// plain matrix-vector product (a general product would first copy all of m).
template <typename Matrix>
void productByRows(const Matrix& m, const Eigen::Ref<const Eigen::MatrixXd>& v,
                   Eigen::Ref<Eigen::MatrixXd> out) {
  forEachRowBlock(m.rows(), [&](Eigen::Index first, Eigen::Index rows) {
    for (Eigen::Index j = 0; j < v.cols(); ++j) {
      out.col(j).segment(first, rows).noalias() = m.middleRows(first, rows) * v.col(j);
    }
  });
}

template <typename Matrix>
void subtractTransposedProductByRows(const Matrix& m, const Eigen::Ref<const Eigen::MatrixXd>& v,
                                     Eigen::Ref<Eigen::MatrixXd> out) {
  forEachRowBlock(m.rows(), [&](Eigen::Index first, Eigen::Index rows) {
    for (Eigen::Index j = 0; j < v.cols(); ++j) {
      out.col(j).noalias() -= m.middleRows(first, rows).transpose() * v.col(j).segment(first, rows);
    }
  });
}

}  // namespace conic
