/*
 * Factors small symmetric matrices as LDL' in place and solves with the result. factorLdl must
 * succeed before the solves may use its output, and solveLdl chains the two triangular sweeps
 * around a division by the pivots.
 */
#include "conic/socp/DenseLdl.h"

#include <cmath>

namespace conic {

// Plain loops over raw columns: the matrices are a few dozen rows at most,
// where the dispatch of vector expressions costs more than the arithmetic.
bool factorLdl(Eigen::Ref<Eigen::MatrixXd> a, Eigen::Ref<Eigen::VectorXd> d) {
  const Eigen::Index n = a.rows();
  // The stride lets a be a block inside a larger matrix.
  const Eigen::Index stride = a.outerStride();
  double* const m = a.data();
  Eigen::VectorXd scaled(n);
  for (Eigen::Index j = 0; j < n; ++j) {
    // Left-looking: column j of L from the finished columns before it.
    double* const column = m + j * stride;
    for (Eigen::Index l = 0; l < j; ++l) {
      const double factor = m[j + l * stride] * d[l];
      if (factor == 0.0) continue;
      const double* const earlier = m + l * stride;
      // Starting at i = j updates the pivot along with the entries below it.
      for (Eigen::Index i = j; i < n; ++i) column[i] -= factor * earlier[i];
    }
    // For the lower triangle 4, 2, 3 the pivots are 4 and 3 - 2 * 0.5 = 2, with L(1, 0) = 0.5. The
    // diagonal of a keeps the pivot, not a one, so the solves never read it.
    d[j] = column[j];
    // On failure a and d are left partly overwritten.
    if (d[j] == 0.0 || !std::isfinite(d[j])) return false;
    const double inverse = 1.0 / d[j];
    for (Eigen::Index i = j + 1; i < n; ++i) column[i] *= inverse;
  }
  return true;
}

void solveLower(const Eigen::Ref<const Eigen::MatrixXd>& factor, Eigen::Ref<Eigen::MatrixXd> x) {
  const Eigen::Index n = x.rows();
  const Eigen::Index stride = factor.outerStride();
  const double* const m = factor.data();
  for (Eigen::Index c = 0; c < x.cols(); ++c) {
    double* const v = x.col(c).data();
    // The last row has nothing below it to update.
    for (Eigen::Index j = 0; j + 1 < n; ++j) {
      const double vj = v[j];
      if (vj == 0.0) continue;
      const double* const column = m + j * stride;
      for (Eigen::Index i = j + 1; i < n; ++i) v[i] -= vj * column[i];
    }
  }
}

void solveLowerTransposed(const Eigen::Ref<const Eigen::MatrixXd>& factor,
                          Eigen::Ref<Eigen::MatrixXd> x) {
  const Eigen::Index n = x.rows();
  const Eigen::Index stride = factor.outerStride();
  const double* const m = factor.data();
  for (Eigen::Index c = 0; c < x.cols(); ++c) {
    double* const v = x.col(c).data();
    // Runs upwards because each entry needs the finished ones below; the signed index ends the
    // loop at once for n below 2.
    for (Eigen::Index j = n - 2; j >= 0; --j) {
      const double* const column = m + j * stride;
      double sum = 0.0;
      for (Eigen::Index i = j + 1; i < n; ++i) sum += column[i] * v[i];
      v[j] -= sum;
    }
  }
}

void solveLdl(const Eigen::Ref<const Eigen::MatrixXd>& factor,
              const Eigen::Ref<const Eigen::VectorXd>& d, Eigen::Ref<Eigen::MatrixXd> x) {
  // With the factor above, (8, 8) becomes (8, 4), then (2, 2), then (1, 2).
  solveLower(factor, x);
  x.array().colwise() /= d.array();
  solveLowerTransposed(factor, x);
}

}  // namespace conic
