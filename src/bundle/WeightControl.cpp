/*
 * Adapts the weight u from the outcome of each bundle step. The sign of weightCounter tells null
 * steps (negative) from serious ones (positive), its size how many have passed since u or the kind
 * of step last changed.
 */
#include "bundle/WeightControl.h"

#include <algorithm>
#include <cmath>

#include "bnb/Params.h"

WeightControl::WeightControl(double initialWeight) : u(initialWeight) {}

double WeightControl::interpolatedWeight(double u, double Y, double actualDecrease,
                                         double predictedDecrease) {
  const double denominator = -std::fabs(Y - predictedDecrease);
  if (denominator == 0.0) return 10.0 * u;
  // With u = 1, Y = 0 and a predicted decrease of 2, an actual decrease of 1 gives 1 and a rise of
  // 1 gives 3.
  const double value = 2.0 * u * (1.0 - (Y - actualDecrease) / denominator);
  return std::isfinite(value) && value > 0.0 ? value : 10.0 * u;
}

void WeightControl::nullStep(double Y, double actualDecrease, double predictedDecrease,
                             const std::vector<double>& step, double linearizationError) {
  const double uOld = u;
  uInterp = interpolatedWeight(u, Y, actualDecrease, predictedDecrease);
  double stepSquared = 0.0;
  for (double x : step) stepSquared += x * x;
  // a = -u w, so |a| = u |w| and v + <a, w> = v - u |w|^2.
  epsV = std::min(epsV, u * std::sqrt(stepSquared) + predictedDecrease - u * stepSquared);
  // The counter must already be at -4, so u stays put for at least four null steps.
  if (linearizationError > epsV && weightCounter < -3) u = std::min(10.0 * u, uInterp);
  weightCounter = u != uOld ? -1 : std::min(weightCounter - 1, -1);
}

void WeightControl::seriousStep(double trialValue, double centerValue, double predictedDecrease) {
  const double uOld = u;
  if (trialValue <= centerValue - params.bundleWeightDecreaseFactor * predictedDecrease &&
      weightCounter > 0) {
    u = std::max({uInterp, 0.1 * u, params.bundleMinWeight});
  } else if (weightCounter > 3) {
    u = std::max(params.bundleMinWeight, 0.5 * u);
  }
  // The minimum nullStep collects belongs to one centre, so it restarts.
  epsV = std::numeric_limits<double>::max();
  weightCounter = u != uOld ? 1 : std::max(weightCounter + 1, 1);
}
