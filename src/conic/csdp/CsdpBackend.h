#pragma once

#include "conic/Backend.h"

namespace conic {

// Semidefinite programs through CSDP (primal-dual interior point, one PSD
// block per matrix variable and one diagonal block for the linear columns;
// free columns are split into two non-negative ones). CSDP keeps global
// state, so solves are serialised within the process. It neither prints nor
// reads a parameter file: the parameters are set here.
class CsdpBackend : public Backend {
 public:
  const char* name() const override { return "CSDP"; }
  // Forms without second-order cones and with at least one row and column.
  bool accepts(const StandardForm& form) const override;
  Solution solve(const StandardForm& form, const Settings& settings) override;

  // CSDP iterations run in this process so far, by any caller of CSDP.
  static long long totalIterations();
  // The status that a return code of CSDP's sdp() or easy_sdp() stands for.
  static SolutionStatus statusOfReturnCode(int code);
  // Bytes a solve with `constraints` rows and one PSD block of order
  // `blockOrder` needs at its peak: the dense Schur complement, 8 c^2, and a
  // dozen dense matrices of the block's order (iterates, directions, factors).
  static double memoryEstimateBytes(double constraints, double blockOrder);
};

}  // namespace conic
