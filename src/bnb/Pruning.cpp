#include "bnb/Pruning.h"

namespace {
constexpr double kBoundTolerance = 0.00001;
}

double improvementThreshold(int lb) { return static_cast<double>(lb + 1) - kBoundTolerance; }

bool cannotImprove(double upperBound, int lb) { return upperBound < improvementThreshold(lb); }

bool improvesOn(int value, int lb) { return value > improvementThreshold(lb); }

bool worthDispatching(double upperBound, int incumbent) {
  return upperBound > static_cast<double>(incumbent);
}
