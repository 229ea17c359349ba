#include "bundle/BundleStopRule.h"

#include "bnb/EnvironmentSwitch.h"

namespace {

// Five iterations of history, their decrease counted twice over: a run is
// given up only when even twice its recent pace would end above the
// threshold. Whole pilot trees with and without it are in bench/RESULTS.md.
constexpr int kWindow = 5;
constexpr double kOptimism = 2.0;

bool extrapolationSwitchedOn() { return switchedOnByEnvironment("TARNWICK_BUNDLE_EARLY_STOP"); }

}  // namespace

BundleStopRule bundleStopRuleFor(double pruneBelow) {
  BundleStopRule rule;
  rule.pruneBelow = pruneBelow;
  if (extrapolationSwitchedOn()) {
    rule.window = kWindow;
    rule.optimism = kOptimism;
  }
  return rule;
}
