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
// A bundle run costs a worker 1 to 4 s where theta costs 0.05 to 0.4 s, and
// what it saves is a small subtree: whole pilot trees got faster at every
// step from 0.5 down to 0.05 (five instances, 1zc.128 48.6 s to 6.0 s,
// C125.9 28.0 s to 4.0 s), with 10 to 95 % more nodes, and no faster at
// 0.02 (bench/RESULTS.md). Runs that start this close prune mostly.
constexpr double kThetaMargin = 0.05;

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
