#pragma once

#include <string>

namespace conic {

// Outcome of a solve. Only Optimal and NearOptimal count as success; the
// failure kinds stay apart so a caller can tell why a solve failed.
enum class SolutionStatus {
  Unknown,      // not solved yet
  Optimal,      // solved to full accuracy
  NearOptimal,  // solved to reduced accuracy
  PrimalInfeasible,
  DualInfeasible,  // primal unbounded
  MaxIterations,
  NumericalError,
  Unsupported,  // no backend accepts the model
  // Stopped once the certified bound passed the decision threshold; the
  // primal values are those of an inexact iterate.
  ThresholdPassed,
};

inline bool isSuccess(SolutionStatus s) {
  return s == SolutionStatus::Optimal || s == SolutionStatus::NearOptimal;
}

std::string toString(SolutionStatus s);

}  // namespace conic
