#include "bundle/BundleStopRule.h"

#include <cstdlib>
#include <cstring>

namespace {

// Measured on whole pilot trees (bench/RESULTS.md): five iterations of
// history, their decrease counted twice over, stop the runs that would end
// above the threshold anyway without stopping any that would have pruned.
constexpr int kWindow = 5;
constexpr double kOptimism = 2.0;

bool extrapolationSwitchedOn() {
  const char* setting = std::getenv("TARNWICK_BUNDLE_EARLY_STOP");
  return setting == nullptr || std::strcmp(setting, "0") != 0;
}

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
