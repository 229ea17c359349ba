/*
 * Runs sparse-dense products and column extraction straight on the index and value arrays of a
 * column-major matrix. Both products take a column to end where outer[col + 1] begins, so their
 * sparse argument must be compressed, and pickColumns returns its result in that form.
 */
#include "conic/socp/MatrixKernels.h"

namespace conic {

void addSparseProduct(const Eigen::SparseMatrix<double>& a, const Eigen::MatrixXd& x,
                      Eigen::MatrixXd& out) {
  const int* outer = a.outerIndexPtr();
  const int* inner = a.innerIndexPtr();
  const double* value = a.valuePtr();
  for (Eigen::Index j = 0; j < x.cols(); ++j) {
    const double* in = x.col(j).data();
    double* result = out.col(j).data();
    for (Eigen::Index col = 0; col < a.outerSize(); ++col) {
      const double factor = in[col];
      // A zero factor contributes nothing, so the whole sparse column is passed over.
      if (factor == 0.0) continue;
      for (int p = outer[col]; p < outer[col + 1]; ++p) result[inner[p]] += value[p] * factor;
    }
  }
}

void sparseTransposedProduct(const Eigen::SparseMatrix<double>& a, const Eigen::MatrixXd& y,
                             Eigen::MatrixXd& out) {
  const int* outer = a.outerIndexPtr();
  const int* inner = a.innerIndexPtr();
  const double* value = a.valuePtr();
  // Each entry below is assigned rather than added to, so out needs no clearing; it must not be
  // the same matrix as y.
  out.resize(a.cols(), y.cols());
  for (Eigen::Index j = 0; j < y.cols(); ++j) {
    const double* in = y.col(j).data();
    double* result = out.col(j).data();
    for (Eigen::Index col = 0; col < a.outerSize(); ++col) {
      double sum = 0.0;
      for (int p = outer[col]; p < outer[col + 1]; ++p) sum += value[p] * in[inner[p]];
      result[col] = sum;
    }
  }
}

Eigen::SparseMatrix<double> pickColumns(const Eigen::SparseMatrix<double>& a,
                                        const std::vector<int>& source) {
  Eigen::SparseMatrix<double> out(a.rows(), static_cast<int>(source.size()));
  int nonZeros = 0;
  for (int col : source) nonZeros += col < 0 ? 0 : static_cast<int>(a.col(col).nonZeros());
  out.resizeNonZeros(nonZeros);
  int* outer = out.outerIndexPtr();
  int position = 0;
  for (std::size_t k = 0; k < source.size(); ++k) {
    // Written before the test for -1, so an absent column starts and ends at the same position:
    // source {2, -1, 0} with 3 and 1 entries gives outer 0, 3, 3, 4.
    outer[k] = position;
    if (source[k] < 0) continue;
    for (Eigen::SparseMatrix<double>::InnerIterator it(a, source[k]); it; ++it) {
      out.innerIndexPtr()[position] = static_cast<int>(it.row());
      out.valuePtr()[position] = it.value();
      ++position;
    }
  }
  outer[source.size()] = position;
  return out;
}

}  // namespace conic
