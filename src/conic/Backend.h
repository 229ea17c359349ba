#pragma once

#include <string>
#include <vector>

#include "conic/SolutionStatus.h"
#include "conic/StandardForm.h"

namespace conic {

struct Settings {
  // The layer runs its linear algebra on one thread unless told otherwise.
  bool multiThread = false;
  int maxIterations = 100;
};

struct Solution {
  SolutionStatus status = SolutionStatus::Unknown;
  double primalObjective = 0.0;  // includes objectiveConstant, in the model's sense
  std::vector<double> x;         // linear variables
  // PSD variables, dense row-major, order psdOrders[k].
  std::vector<std::vector<double>> X;
  int iterations = 0;
  std::string message;  // backend's own words on a failure
};

// What every solver behind the layer implements.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // True when this backend can solve problems with the given structure.
  virtual bool accepts(const StandardForm& form) const = 0;
  virtual Solution solve(const StandardForm& form, const Settings& settings) = 0;
};

}  // namespace conic
