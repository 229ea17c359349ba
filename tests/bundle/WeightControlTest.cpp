#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bnb/Params.h"
#include "bundle/WeightControl.h"

namespace {

// Y = v leaves the interpolation without a denominator; whichever sign
// Y - (actual decrease) has, the weight stays finite and the raise is 10u.
TEST(WeightControl, InterpolationWithoutDenominatorFallsBackToTenfold) {
  read_params();
  for (double actualDecrease : {-0.3, 0.0, 0.3}) {
    WeightControl weight(2.0);
    weight.weightCounter = -4;
    weight.nullStep(0.3, actualDecrease, 0.3, {0.1, 0.2}, 1e300);
    EXPECT_EQ(weight.uInterp, 20.0) << actualDecrease;
    EXPECT_EQ(weight.u, 20.0) << actualDecrease;
    EXPECT_EQ(weight.weightCounter, -1);
  }
}

TEST(WeightControl, InterpolatedWeightWhereTheFormulaHoldsAndWhereItDoesNot) {
  struct Case {
    std::string name;
    double Y, actualDecrease, predictedDecrease, expected;
  };
  const std::vector<Case> cases = {
      // 2u (1 - (Y - delta) / -|Y - v|) with u = 1
      {"Y below v", 0.0, 0.01, 0.5, 2.0 * (1.0 - 0.02)},
      {"Y above v", 1.0, 0.1, 0.5, 2.0 * (1.0 + 0.9 / 0.5)},
      // a negative predicted decrease from an inexact master gives a
      // negative value, which would make the weight negative
      {"negative outcome", 0.0, 0.5, -0.1, 10.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(
        WeightControl::interpolatedWeight(1.0, c.Y, c.actualDecrease, c.predictedDecrease),
        c.expected)
        << c.name;
  }
}

}  // namespace
