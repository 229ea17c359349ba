#include "conic/spectral/SymmetricSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

extern "C" {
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

SymmetricSpectrum::SymmetricSpectrum(int order) : n_(order) {
  if (order < 1) throw std::invalid_argument("order: must be positive");
  // Work space from LAPACK's own query for the widest call, kept for all.
  int n = n_;
  std::vector<double> a(std::size_t(n) * n, 0.0);
  std::vector<double> z(std::size_t(n) * n, 0.0);
  std::vector<double> w(n, 0.0);
  support_.assign(2 * std::size_t(n), 0);
  double vl = 0.0;
  double vu = 1.0;
  int il = 1;
  int iu = 1;
  double abstol = 0.0;
  int m = 0;
  double workSize = 0.0;
  int iworkSize = 0;
  int query = -1;
  int info = 0;
  dsyevr_("V", "A", "L", &n, a.data(), &n, &vl, &vu, &il, &iu, &abstol, &m, w.data(), z.data(), &n,
          support_.data(), &workSize, &query, &iworkSize, &query, &info, 1, 1, 1);
  work_.assign(std::max<std::size_t>(std::size_t(workSize), 26 * std::size_t(n)), 0.0);
  iwork_.assign(std::max(iworkSize, 10 * n), 0);
}

bool SymmetricSpectrum::eigenpairsIn(std::vector<double>& matrix, double lower, double upper,
                                     std::vector<double>& values, std::vector<double>& vectors) {
  int n = n_;
  values.resize(n);
  vectors.resize(std::size_t(n) * n);
  copy_ = matrix;
  int il = 1;
  int iu = n;
  double abstol = 0.0;
  int m = 0;
  int lwork = static_cast<int>(work_.size());
  int liwork = static_cast<int>(iwork_.size());
  int info = 0;
  dsyevr_("V", "V", "L", &n, matrix.data(), &n, &lower, &upper, &il, &iu, &abstol, &m,
          values.data(), vectors.data(), &n, support_.data(), work_.data(), &lwork, iwork_.data(),
          &liwork, &info, 1, 1, 1);
  if (info > 0) {
    // Inverse iteration can fail on large clusters of eigenvalues; the full
    // decomposition (relatively robust representations) does not.
    dsyevr_("V", "A", "L", &n, copy_.data(), &n, &lower, &upper, &il, &iu, &abstol, &m,
            values.data(), vectors.data(), &n, support_.data(), work_.data(), &lwork, iwork_.data(),
            &liwork, &info, 1, 1, 1);
    if (info != 0) return false;
    int first = 0;
    while (first < m && values[first] <= lower) ++first;
    int last = first;
    while (last < m && values[last] <= upper) ++last;
    std::copy(values.begin() + first, values.begin() + last, values.begin());
    std::copy(vectors.begin() + std::size_t(first) * n, vectors.begin() + std::size_t(last) * n,
              vectors.begin());
    m = last - first;
  }
  if (info != 0) return false;
  values.resize(m);
  vectors.resize(std::size_t(n) * m);
  return true;
}

bool SymmetricSpectrum::smallestEigenvalue(const std::vector<double>& matrix, double& value) {
  int n = n_;
  copy_ = matrix;
  double vl = 0.0;
  double vu = 0.0;
  int il = 1;
  int iu = 1;
  double abstol = 0.0;
  int m = 0;
  std::vector<double> w(n);
  double z = 0.0;
  int ldz = 1;
  int lwork = static_cast<int>(work_.size());
  int liwork = static_cast<int>(iwork_.size());
  int info = 0;
  dsyevr_("N", "I", "L", &n, copy_.data(), &n, &vl, &vu, &il, &iu, &abstol, &m, w.data(), &z, &ldz,
          support_.data(), work_.data(), &lwork, iwork_.data(), &liwork, &info, 1, 1, 1);
  if (info != 0 || m < 1) return false;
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
  for (int j = 0; j < n; ++j)
    for (int i = j + 1; i < n; ++i) matrix[std::size_t(i) * n + j] = matrix[std::size_t(j) * n + i];
}

}  // namespace conic
