#pragma once

#include <limits>

#include "bundle/BundleSettings.h"

// When a bundle run has decided its node. Every evaluation of the dual
// function gives a proven upper bound (the certified bound of the oracle's
// semidefinite solve plus the explicit part); the run keeps the smallest.
struct BundleStopRule {
  // A proven bound below this threshold prunes the node, and the run ends
  // at once (also at the start point, which is theta). -inf: none known.
  double pruneBelow = -std::numeric_limits<double>::infinity();
  // With a finite threshold the run also ends once it can no longer reach
  // it: the decrease of the proven bound over the last `window` iterations,
  // times `optimism`, continued linearly over the iterations left, stays at
  // or above the threshold. 0 turns this rule off.
  int window = 0;
  double optimism = 1.0;
  // With a finite threshold a bound this far above it or farther decides the
  // node before the run starts: the exact-subgraph constraints take theta
  // down by much less, so the node branches either way. inf turns this rule
  // off.
  double thetaMargin = std::numeric_limits<double>::infinity();

  // True when `thetaBound` is at least thetaMargin above a finite threshold.
  bool outOfReachFromTheta(double thetaBound) const;
};

// The rule the pilot uses: the threshold with the extrapolation and the
// settings' theta margin, unless the settings switch the early stop off and
// leave the pruning stop alone.
BundleStopRule bundleStopRuleFor(double pruneBelow, const BundleSettings& settings);
