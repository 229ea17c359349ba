/*
 * Wraps LAPACK and BLAS for dense symmetric matrices: eigenpairs in an interval, the smallest
 * eigenvalue, a Cholesky test and a symmetric rank update. The constructor sizes the work arrays
 * once by a query, and both eigenvalue methods hand them to dsyevr through decompose. Since the
 * methods share copy_ and the work arrays, one object must not serve two threads at once.
 */
#include "conic/spectral/SymmetricSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

extern "C" {
// Fortran takes every argument by pointer; the trailing lengths are the hidden ones of the
// character arguments, passed by value, one for each string and in the same order.
void dsyevr_(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
             const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
             const double* abstol, int* m, double* w, double* z, const int* ldz, int* isuppz,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info,
             std::size_t jobzLength, std::size_t rangeLength, std::size_t uploLength);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info,
             std::size_t uploLength);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc,
            std::size_t uploLength, std::size_t transLength);
}

namespace conic {

// One dsyevr call on `matrix` (destroyed): jobz "V" or "N", range "A", "V"
// (eigenvalues in (lower, upper]) or "I" (indices first..last, 1-based).
// Returns LAPACK's info; `found` eigenvalues go to values, their vectors (for
// "V") to vectors. A negative `workSize` only queries the work space sizes.
int SymmetricSpectrum::decompose(const char* jobz, const char* range, double* matrix, double lower,
                                 double upper, int first, int last, int& found, double* values,
                                 double* vectors, int workSize, int iworkSize) {
  int n = n_;
  double abstol = 0.0;
  // dsyevr wants a leading dimension of at least n when it writes vectors, and at least 1 even
  // when it does not touch z.
  int ldz = *jobz == 'V' ? n : 1;
  int info = 0;
  dsyevr_(jobz, range, "L", &n, matrix, &n, &lower, &upper, &first, &last, &abstol, &found, values,
          vectors, &ldz, support_.data(), work_.data(), &workSize, iwork_.data(), &iworkSize, &info,
          1, 1, 1);
  return info;
}

SymmetricSpectrum::SymmetricSpectrum(int order) : n_(order) {
  if (order < 1) throw std::invalid_argument("order: must be positive");
  // Work space from LAPACK's own query for the widest call, kept for all.
  std::size_t n = n_;
  std::vector<double> a(n * n, 0.0);
  std::vector<double> z(n * n, 0.0);
  std::vector<double> w(n, 0.0);
  // dsyevr stores two indices per eigenvector, the first and last row of its nonzero part.
  support_.assign(2 * n, 0);
  work_.assign(1, 0.0);
  iwork_.assign(1, 0);
  int found = 0;
  // With both sizes at -1 LAPACK computes nothing and leaves the sizes it wants in work_[0] and
  // iwork_[0], which is why both need one element beforehand.
  decompose("V", "A", a.data(), 0.0, 1.0, 1, 1, found, w.data(), z.data(), -1, -1);
  // 26 n and 10 n are the minimum sizes dsyevr documents, kept as a floor under the query's
  // answer.
  work_.assign(std::max<std::size_t>(std::size_t(work_[0]), 26 * n), 0.0);
  iwork_.assign(std::max<std::size_t>(std::size_t(iwork_[0]), 10 * n), 0);
}

bool SymmetricSpectrum::eigenpairsIn(std::vector<double>& matrix, double lower, double upper,
                                     std::vector<double>& values, std::vector<double>& vectors) {
  std::size_t n = n_;
  values.resize(n);
  vectors.resize(n * n);
  // dsyevr destroys its input, so the second attempt below needs this copy.
  copy_ = matrix;
  const int work = static_cast<int>(work_.size());
  const int iwork = static_cast<int>(iwork_.size());
  int found = 0;
  int info = decompose("V", "V", matrix.data(), lower, upper, 1, n_, found, values.data(),
                       vectors.data(), work, iwork);
  if (info > 0) {
    // Inverse iteration can fail on large clusters of eigenvalues; the full
    // decomposition (relatively robust representations) does not.
    info = decompose("V", "A", copy_.data(), lower, upper, 1, n_, found, values.data(),
                     vectors.data(), work, iwork);
    if (info != 0) return false;
    // Range "A" ignores the interval, so the ascending values are cut to (lower, upper] here. With
    // values -1, 0, 2, 5 and the interval (0, 2], first is 2 and last is 3, which leaves the one
    // pair of 2.
    int first = 0;
    while (first < found && values[first] <= lower) ++first;
    int last = first;
    while (last < found && values[last] <= upper) ++last;
    std::copy(values.begin() + first, values.begin() + last, values.begin());
    std::copy(vectors.begin() + first * n, vectors.begin() + last * n, vectors.begin());
    found = last - first;
  }
  if (info != 0) return false;
  values.resize(found);
  vectors.resize(n * found);
  return true;
}

bool SymmetricSpectrum::smallestEigenvalue(const std::vector<double>& matrix, double& value) {
  copy_ = matrix;
  std::vector<double> w(n_);
  double z = 0.0;
  int found = 0;
  // Index range 1..1 asks for the lowest eigenvalue alone; with "N" the vector argument is not
  // referenced, so a single double will do.
  int info = decompose("N", "I", copy_.data(), 0.0, 0.0, 1, 1, found, w.data(), &z,
                       static_cast<int>(work_.size()), static_cast<int>(iwork_.size()));
  if (info != 0 || found < 1) return false;
  value = w[0];
  return true;
}

bool SymmetricSpectrum::isPositiveDefiniteAfterShift(const std::vector<double>& matrix,
                                                     double shift) {
  int n = n_;
  copy_ = matrix;
  for (int i = 0; i < n; ++i) copy_[std::size_t(i) * n + i] += shift;
  int info = 0;
  dpotrf_("L", &n, copy_.data(), &n, &info, 1);
  // dpotrf returns a positive info at the first leading minor that is not positive, so a singular
  // matrix normally fails too.
  return info == 0;
}

double frobeniusNorm(const std::vector<double>& matrix) {
  double sum = 0.0;
  for (double value : matrix) sum += value * value;
  return std::sqrt(sum);
}

void addOuterProducts(int n, const std::vector<double>& V, int count, double scale,
                      std::vector<double>& matrix) {
  if (count == 0) return;
  double beta = 1.0;
  dsyrk_("L", "N", &n, &count, &scale, V.data(), &n, &beta, matrix.data(), &n, 1, 1);
  // dsyrk updates the lower triangle only; copying it across overwrites the upper one, so the
  // matrix must be symmetric on entry.
  for (int j = 0; j < n; ++j)
    for (int i = j + 1; i < n; ++i) matrix[std::size_t(i) * n + j] = matrix[std::size_t(j) * n + i];
}

}  // namespace conic
