#pragma once

#include "conic/Backend.h"

namespace conic {

// Interior-point backend for forms without PSD variables: linear equalities
// over free, non-negative, quadratic and rotated quadratic cones. Built for
// the bundle master problem: thousands of small rotated cones coupled by a
// few dense columns, which are kept out of the sparse factor.
class SocpBackend : public Backend {
 public:
  SocpBackend() = default;
  // Non-negative columns with more than denseThreshold entries are treated
  // apart; a negative threshold lets the backend choose from the row count.
  explicit SocpBackend(int denseThreshold) : denseThreshold_(denseThreshold) {}

  const char* name() const override { return "socp"; }
  bool accepts(const StandardForm& form) const override;
  // Throws std::invalid_argument for a form it does not accept or whose
  // dimensions or indices are inconsistent.
  Solution solve(const StandardForm& form, const Settings& settings) override;

  // Columns treated apart in the last solve.
  int denseColumns() const { return denseColumns_; }

 private:
  int denseThreshold_ = -1;
  int denseColumns_ = 0;
};

}  // namespace conic
