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
//
// A block the form states entrywise non-negative (psdNonNegative) may come
// with a multiplier N_k >= 0 of that constraint, and Z_k = A_k^T y - s C_k
// - N_k. Why the bound still holds: for a feasible point, <N_k, X_k> >= 0
// since both are entrywise non-negative, so s <C_k, X_k> <= <s C_k + N_k,
// X_k> = <A_k^T y, X_k> - <Z_k, X_k>, and the rest is the argument without
// N. For theta' in trace form (maximise <J, X>, tr X = 1, X = 0 on the
// edges) that is theta' <= lambda_max(J + N - sum_edges y_uv E_uv) for any
// edge multipliers and any N >= 0. Nothing else of N is trusted: a negative,
// non-finite or asymmetric entry, or a nonzero one on a block without the
// statement, proves nothing (the term <N_k, X_k> could then be negative).
class DualCertificate {
 public:
  explicit DualCertificate(const StandardForm& form);
  ~DualCertificate();
  DualCertificate(const DualCertificate&) = delete;
  DualCertificate& operator=(const DualCertificate&) = delete;

  // The proven bound in the model's sense (upper for a maximisation, lower
  // for a minimisation), objective constant included; +inf (-inf) when y
  // proves nothing.
  // N: no multiplier of the non-negative entries when empty, else one dense
  // row-major matrix per PSD block (empty for none); a count of blocks or an
  // order that does not fit throws std::invalid_argument.
  using EntryMultipliers = std::vector<std::vector<double>>;
  double bound(const std::vector<double>& y, const EntryMultipliers& N = {});

  // True when y (and N) proves the optimum below `threshold` (above it for a
  // minimisation): one Cholesky factorisation per block, no eigenvalues.
  bool provesPast(const std::vector<double>& y, double threshold, const EntryMultipliers& N = {});

 private:
  struct Reduced;
  // Z_k, r and b'y for y and N, with rounding margins; false when a free
  // column has a nonzero reduced cost, a sum of Z_k overflowed or N is not
  // a multiplier the form admits (y proves nothing then).
  bool reduce(const std::vector<double>& y, const EntryMultipliers& N, Reduced& reduced) const;
  // True when N_k may enter the certificate of block k (see the class).
  bool admissible(std::size_t block, const std::vector<double>& N) const;

  const StandardForm& form_;
  double sign_;
  std::vector<std::unique_ptr<SymmetricSpectrum>> spectra_;
};

}  // namespace conic
