#pragma once

#include <memory>
#include <vector>

#include "conic/StandardForm.h"
#include "conic/spectral/SymmetricSpectrum.h"

namespace conic {

// Proven bounds on the optimum of a form from any vector of row multipliers,
// feasible or not. With s = +1 for a maximisation and -1 for a minimisation,
// y is a dual vector of "maximise s * objective": Z_k = A_k^T y - s C_k for
// every PSD block and r = s c - A^T y for the columns. Then every feasible
// point has s * objective <= b'y + m * size, where m is the larger of
// max(0, -lambda_min(Z_k)) and max(0, r_j) over the non-negative columns,
// and size is a bound the model states (SizeBound). Eigenvalues and
// factorisations carry a rounding margin, so the bounds hold in floating
// point.
class DualCertificate {
 public:
  explicit DualCertificate(const StandardForm& form);
  ~DualCertificate();
  DualCertificate(const DualCertificate&) = delete;
  DualCertificate& operator=(const DualCertificate&) = delete;

  // The proven bound in the model's sense (upper for a maximisation, lower
  // for a minimisation), objective constant included; +inf (-inf) when y
  // proves nothing.
  double bound(const std::vector<double>& y);

  // True when y proves the optimum below `threshold` (above it for a
  // minimisation): one Cholesky factorisation per block, no eigenvalues.
  bool provesPast(const std::vector<double>& y, double threshold);

 private:
  struct Reduced;
  // Z_k, r and b'y for y, with rounding margins; false when a free column
  // has a nonzero reduced cost or a sum of Z_k overflowed (y proves nothing
  // then).
  bool reduce(const std::vector<double>& y, Reduced& reduced) const;

  const StandardForm& form_;
  double sign_;
  std::vector<std::unique_ptr<SymmetricSpectrum>> spectra_;
};

}  // namespace conic
