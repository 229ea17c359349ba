#include "conic/spectral/DualCertificate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace conic {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A margin on eigenvalues and Cholesky factorisations of a matrix of order
// n whose entries are sums of terms bounded by `magnitude` (Frobenius norm
// of the term-wise absolute sums): well above the backward errors of both.
double roundingMargin(int n, double magnitude) {
  return 2.0 * (n + 2.0) * (n + 2.0) * kEpsilon * magnitude;
}

}  // namespace

struct DualCertificate::Reduced {
  std::vector<std::vector<double>> Z;  // full, per PSD block
  std::vector<double> margin;          // per PSD block
  double reducedCostExcess = 0.0;      // max(0, r_j) over non-negative columns
  double bty = 0.0;                    // rounded up
};

DualCertificate::DualCertificate(const StandardForm& form)
    : form_(form), sign_(form.sense == Sense::Maximize ? 1.0 : -1.0) {
  for (int order : form.psdOrders) spectra_.push_back(std::make_unique<SymmetricSpectrum>(order));
}

DualCertificate::~DualCertificate() = default;

bool DualCertificate::admissible(std::size_t block, const std::vector<double>& N) const {
  const std::size_t n = form_.psdOrders[block];
  if (N.size() != n * n)
    throw std::invalid_argument("N: a multiplier of order " + std::to_string(n) + " expected");
  const bool stated = form_.isNonNegative(block);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      const double value = N[i * n + j];
      // `value >= 0.0` is false for NaN too.
      if (!(value >= 0.0) || !std::isfinite(value) || value != N[j * n + i]) return false;
      if (!stated && value != 0.0) return false;
    }
  return true;
}

bool DualCertificate::reduce(const std::vector<double>& y, const EntryMultipliers& N,
                             Reduced& reduced) const {
  const std::size_t blocks = form_.psdOrders.size();
  if (!N.empty() && N.size() != blocks)
    throw std::invalid_argument("N: one multiplier (or none) per PSD block expected");
  reduced.Z.resize(blocks);
  reduced.margin.assign(blocks, 0.0);
  std::vector<std::vector<double>> magnitude(blocks);
  for (std::size_t k = 0; k < blocks; ++k) {
    std::size_t size = std::size_t(form_.psdOrders[k]) * form_.psdOrders[k];
    reduced.Z[k].assign(size, 0.0);
    magnitude[k].assign(size, 0.0);
  }
  auto add = [&](int block, int i, int j, double value) {
    std::size_t n = form_.psdOrders[block];
    reduced.Z[block][i * n + j] += value;
    magnitude[block][i * n + j] += std::fabs(value);
    if (i == j) return;
    reduced.Z[block][j * n + i] += value;
    magnitude[block][j * n + i] += std::fabs(value);
  };
  for (const PsdTriplet& t : form_.psdA) add(t.block, t.i, t.j, y[t.row] * t.value);
  for (const PsdTriplet& t : form_.psdObjective) add(t.block, t.i, t.j, -sign_ * t.value);
  for (std::size_t k = 0; k < N.size(); ++k) {
    if (N[k].empty()) continue;
    if (!admissible(k, N[k])) return false;
    for (std::size_t e = 0; e < N[k].size(); ++e) {
      reduced.Z[k][e] -= N[k][e];
      magnitude[k][e] += N[k][e];
    }
  }
  for (std::size_t k = 0; k < blocks; ++k) {
    reduced.margin[k] = roundingMargin(form_.psdOrders[k], frobeniusNorm(magnitude[k]));
    // Sums that overflowed leave infinite or undefined entries, whose
    // eigenvalues come back as NaN and would prove anything.
    if (!std::isfinite(reduced.margin[k])) return false;
  }

  std::vector<double> r(form_.c.size());
  std::vector<double> rMagnitude(form_.c.size());
  for (std::size_t j = 0; j < r.size(); ++j) {
    r[j] = sign_ * form_.c[j];
    rMagnitude[j] = std::fabs(r[j]);
  }
  for (const Triplet& t : form_.A) {
    r[t.col] -= y[t.row] * t.value;
    rMagnitude[t.col] += std::fabs(y[t.row] * t.value);
  }
  reduced.reducedCostExcess = 0.0;
  std::size_t col = 0;
  for (const Cone& cone : form_.cones)
    for (int e = 0; e < cone.size; ++e, ++col) {
      double slack = (form_.A.size() + 2.0) * kEpsilon * rMagnitude[col];
      if (cone.kind == ConeKind::Free) {
        if (std::fabs(r[col]) > 0.0) return false;
      } else if (cone.kind == ConeKind::NonNegative) {
        reduced.reducedCostExcess = std::max(reduced.reducedCostExcess, r[col] + slack);
      } else {
        return false;  // no size bound covers the second-order cones
      }
    }

  double bty = 0.0;
  double btyMagnitude = 0.0;
  for (int row = 0; row < form_.numRows; ++row) {
    bty += form_.b[row] * y[row];
    btyMagnitude += std::fabs(form_.b[row] * y[row]);
  }
  reduced.bty = bty + (form_.numRows + 2.0) * kEpsilon * btyMagnitude;
  return true;
}

double DualCertificate::bound(const std::vector<double>& y, const EntryMultipliers& N) {
  const double unproven = sign_ * kInfinity;
  Reduced reduced;
  if (!reduce(y, N, reduced)) return unproven;
  double excess = reduced.reducedCostExcess;
  for (std::size_t k = 0; k < spectra_.size(); ++k) {
    double smallest = 0.0;
    if (!spectra_[k]->smallestEigenvalue(reduced.Z[k], smallest) || !std::isfinite(smallest))
      return unproven;
    excess = std::max(excess, reduced.margin[k] - smallest);
  }
  double level = reduced.bty;  // proven bound on s * objective
  if (excess > 0.0) {
    level = kInfinity;
    for (const SizeBound& size : form_.sizeBounds) {
      double perObjective = sign_ > 0 ? size.perObjective : 0.0;
      // s * objective <= b'y + excess * (constant + perObjective * s * objective)
      double denominator = 1.0 - excess * perObjective;
      if (denominator <= 0.0) continue;
      level = std::min(level, (reduced.bty + excess * size.constant) / denominator);
    }
    if (!std::isfinite(level)) return unproven;
  }
  level += 8.0 * kEpsilon * std::fabs(level);
  return sign_ * level + form_.objectiveConstant;
}

bool DualCertificate::provesPast(const std::vector<double>& y, double threshold,
                                 const EntryMultipliers& N) {
  // The threshold on s * objective, rounded towards the harder side.
  double target = sign_ * (threshold - form_.objectiveConstant);
  target -= 8.0 * kEpsilon * (std::fabs(target) + std::fabs(form_.objectiveConstant));
  Reduced reduced;
  if (!reduce(y, N, reduced) || !(reduced.bty < target)) return false;
  // s * objective < target follows when every negative part m stays below
  // (target - b'y) / (constant + perObjective * target) for one size bound
  // with m * perObjective < 1 (the bound then cannot grow past target).
  double allowed = 0.0;
  for (const SizeBound& bound : form_.sizeBounds) {
    double perObjective = sign_ > 0 ? bound.perObjective : 0.0;
    double size = bound.constant + perObjective * target;
    if (!(size > 0.0)) continue;
    double candidate = (target - reduced.bty) / size;
    if (candidate * perObjective < 1.0) allowed = std::max(allowed, candidate);
  }
  allowed *= 1.0 - 8.0 * kEpsilon;
  if (reduced.reducedCostExcess >= allowed && reduced.reducedCostExcess > 0.0) return false;
  for (std::size_t k = 0; k < spectra_.size(); ++k) {
    double shift =
        allowed - reduced.margin[k] - roundingMargin(form_.psdOrders[k], std::fabs(allowed));
    if (!spectra_[k]->isPositiveDefiniteAfterShift(reduced.Z[k], shift)) return false;
  }
  return true;
}

}  // namespace conic
