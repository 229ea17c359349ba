#include "bundle/BundleStopRule.h"

#include <cmath>
#include <string>

namespace {

// Five iterations of history, their decrease counted twice over: a run is
// given up only when even twice its recent pace would end above the
// threshold. Whole pilot trees with and without it are in bench/RESULTS.md.
constexpr int kWindow = 5;
constexpr double kOptimism = 2.0;
}  // namespace

BundleStopRule bundleStopRuleFor(double pruneBelow, const BundleSettings& settings) {
  BundleStopRule rule;
  rule.pruneBelow = pruneBelow;
  if (settings.earlyStop) {
    rule.window = kWindow;
    rule.optimism = kOptimism;
    rule.thetaMargin = settings.thetaMargin;
  }
  return rule;
}

bool BundleStopRule::outOfReachFromTheta(double thetaBound) const {
  return std::isfinite(pruneBelow) && thetaBound >= pruneBelow + thetaMargin;
}
