#pragma once

#include <vector>

namespace conic {

// Dense symmetric matrices of order n, column-major (the same as row-major
// for a symmetric matrix); every routine reads the lower triangle and runs
// LAPACK on the calling thread's BLAS setting.
class SymmetricSpectrum {
 public:
  explicit SymmetricSpectrum(int order);

  int order() const { return n_; }

  // The eigenpairs of `matrix` with eigenvalues in (lower, upper]: values
  // ascending, vectors column by column (n entries each). `matrix` is used
  // as work space and left undefined. False when LAPACK fails.
  bool eigenpairsIn(std::vector<double>& matrix, double lower, double upper,
                    std::vector<double>& values, std::vector<double>& vectors);

  // The smallest eigenvalue of `matrix` (copied). False when LAPACK fails.
  bool smallestEigenvalue(const std::vector<double>& matrix, double& value);

  // True when the Cholesky factorisation of matrix + shift I succeeds.
  bool isPositiveDefiniteAfterShift(const std::vector<double>& matrix, double shift);

 private:
  int decompose(const char* jobz, const char* range, double* matrix, double lower, double upper,
                int first, int last, int& found, double* values, double* vectors, int workSize,
                int iworkSize);

  int n_;
  std::vector<double> copy_;
  std::vector<double> work_;
  std::vector<int> iwork_;
  std::vector<int> support_;
};

// sqrt of the sum of squares of all n * n entries of a full symmetric matrix.
double frobeniusNorm(const std::vector<double>& matrix);

// matrix += scale * V V^T for the `count` columns of V (order n each); fills
// both triangles.
void addOuterProducts(int n, const std::vector<double>& V, int count, double scale,
                      std::vector<double>& matrix);

}  // namespace conic
