#pragma once

#include <limits>
#include <vector>

// Weight control of the proximal term of the bundle method: u grows after
// unproductive null steps and shrinks after productive serious steps.
class WeightControl {
 public:
  explicit WeightControl(double initialWeight);

  // Y, the actual decrease, the predicted decrease v, the step w = trial -
  // centre and the new cut's linearization error at the centre.
  void nullStep(double Y, double actualDecrease, double predictedDecrease,
                const std::vector<double>& step, double linearizationError);
  void seriousStep(double trialValue, double centerValue, double predictedDecrease);

  // Interpolated weight of a null step. Where the formula has no value
  // (Y = v, or a non-finite or non-positive outcome of inexact data) it is
  // 10u, so that the capped raise min(10u, uInterp) falls back to 10u.
  static double interpolatedWeight(double u, double Y, double actualDecrease,
                                   double predictedDecrease);

  double u;
  double uInterp = 0.0;
  // > 0: serious steps, < 0: null steps since the last change of u.
  int weightCounter = 0;
  double epsV = std::numeric_limits<double>::max();
};
