#pragma once

#include "conic/Backend.h"

namespace conic {

// An alternating-direction method on the dual of an SDP with one PSD block
// (the boundary point method of Povh, Rendl and Wiegele; Wen, Goldfarb and
// Yin): for forms whose rows touch disjoint entries of the block, so that
// the Gram matrix of the rows is diagonal and the multiplier step explicit.
// One iteration is one range-limited eigendecomposition of the block's
// order plus O(n^2) work; memory is O(n^2) whatever the number of rows.
// The reported certifiedBound comes from the best dual iterate seen.
class FirstOrderBackend : public Backend {
 public:
  const char* name() const override { return "first-order"; }
  bool accepts(const StandardForm& form) const override;
  Solution solve(const StandardForm& form, const Settings& settings) override;

  // Iterations of every solve in this process.
  static long long totalIterations();
  // Bytes a solve with `rows` rows and a block of order `blockOrder` needs
  // at its peak: some four dozen dense matrices of the block's order
  // (iterates, the eigendecomposition and its workspace) and a few vectors
  // of the rows.
  static double memoryEstimateBytes(double rows, double blockOrder);
};

}  // namespace conic
