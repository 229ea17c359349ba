#include "bundle/BundleStopRule.h"

#include <cmath>
#include <string>

#include "bnb/EnvironmentSwitch.h"

namespace {

// Five iterations of history, their decrease counted twice over: a run is
// given up only when even twice its recent pace would end above the
// threshold. Whole pilot trees with and without it are in bench/RESULTS.md.
constexpr int kWindow = 5;
constexpr double kOptimism = 2.0;
// The runs of a 1zc.128 tree took theta down by 0.30 at most (median 0.14),
// the root of G(100, 0.15) by 0.34; none that started 0.4 or more above its
// threshold reached it (bench/RESULTS.md).
constexpr double kThetaMargin = 0.5;

bool extrapolationSwitchedOn() { return switchedOnByEnvironment("TARNWICK_BUNDLE_EARLY_STOP"); }

// TARNWICK_THETA_MARGIN, a number in (0, 1), sets another margin for
// measuring; the pilot refuses a bad one at start-up.
double thetaMargin() {
  double margin = kThetaMargin;
  std::string error;
  return unitIntervalFromEnvironment("TARNWICK_THETA_MARGIN", kThetaMargin, margin, error)
             ? margin
             : kThetaMargin;
}

}  // namespace

BundleStopRule bundleStopRuleFor(double pruneBelow) {
  BundleStopRule rule;
  rule.pruneBelow = pruneBelow;
  if (extrapolationSwitchedOn()) {
    rule.window = kWindow;
    rule.optimism = kOptimism;
    rule.thetaMargin = thetaMargin();
  }
  return rule;
}

bool BundleStopRule::outOfReachFromTheta(double thetaBound) const {
  return std::isfinite(pruneBelow) && thetaBound >= pruneBelow + thetaMargin;
}
