// The proven bound from a dual vector holds for every vector, also one far
// from feasible or so large that its sums overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "conic/spectral/DualCertificate.h"

namespace {

// Maximise X11 over 2 x 2 PSD X with X00 = 1, 2 X01 = 0 stated twice and
// X11 = 1/2: the optimum is 1/2, and the trace is 3/2 on every feasible X.
conic::StandardForm halfOnTheDiagonal() {
  conic::StandardForm form;
  form.sense = conic::Sense::Maximize;
  form.numRows = 4;
  form.psdOrders = {2};
  form.psdObjective = {{0, 0, 1, 1, 1.0}};
  form.psdA = {{0, 0, 0, 0, 1.0}, {1, 0, 1, 0, 1.0}, {2, 0, 1, 0, 1.0}, {3, 0, 1, 1, 1.0}};
  form.b = {1.0, 0.0, 0.0, 0.5};
  form.sizeBounds = {{1.5, 0.0}};
  return form;
}

TEST(DualCertificateTest, NoDualVectorProvesABoundBelowTheOptimum) {
  const double kOptimum = 0.5;
  const double kHuge = 1e308;  // two of them on one entry overflow
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    std::vector<double> y;
  };
  const std::vector<Case> cases = {
      {"optimal", {0.0, 0.0, 0.0, 1.0}},
      {"zero", {0.0, 0.0, 0.0, 0.0}},
      {"far off", {-3.0, 5.0, -2.0, 0.25}},
      {"sums overflow", {0.0, kHuge, kHuge, 0.0}},
      {"sums overflow to both signs", {0.0, kHuge, -kHuge, 0.0}},
      {"not a number", {0.0, kNan, 0.0, 1.0}},
  };
  const conic::StandardForm form = halfOnTheDiagonal();
  conic::DualCertificate certificate(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double bound = certificate.bound(c.y);
    EXPECT_FALSE(bound < kOptimum) << bound;
    EXPECT_FALSE(certificate.provesPast(c.y, kOptimum - 1e-9));
  }
  EXPECT_NEAR(certificate.bound(cases[0].y), kOptimum, 1e-12);
}

}  // namespace
