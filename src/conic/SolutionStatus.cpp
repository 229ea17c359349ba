/*
 * Maps each outcome to its enumerator's name; with no default in the switch, a compiler that warns
 * about unhandled enumerators can point here when one is added.
 */
#include "conic/SolutionStatus.h"

namespace conic {

std::string toString(SolutionStatus s) {
  switch (s) {
    case SolutionStatus::Unknown:
      return "Unknown";
    case SolutionStatus::Optimal:
      return "Optimal";
    case SolutionStatus::NearOptimal:
      return "NearOptimal";
    case SolutionStatus::PrimalInfeasible:
      return "PrimalInfeasible";
    case SolutionStatus::DualInfeasible:
      return "DualInfeasible";
    case SolutionStatus::MaxIterations:
      return "MaxIterations";
    case SolutionStatus::NumericalError:
      return "NumericalError";
    case SolutionStatus::Unsupported:
      return "Unsupported";
    case SolutionStatus::ThresholdPassed:
      return "ThresholdPassed";
  }
  // Reached only by a value that matches no enumerator, such as a cast integer.
  return "Unknown";
}

}  // namespace conic
