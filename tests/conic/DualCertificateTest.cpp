// The proven bound from a dual vector holds for every vector, also one far
// from feasible or so large that its sums overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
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

// theta' of the edgeless graph on three vertices in trace form: maximise
// <J, X> over X psd with tr X = 1, X >= 0 stated (optimum 3, at J / 3).
conic::StandardForm edgelessThetaPlus(bool stated) {
  conic::StandardForm form;
  form.sense = conic::Sense::Maximize;
  form.numRows = 1;
  form.psdOrders = {3};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) form.psdObjective.push_back({0, 0, i, j, 1.0});
  for (int v = 0; v < 3; ++v) form.psdA.push_back({0, 0, v, v, 1.0});
  form.b = {1.0};
  form.sizeBounds = {{1.0, 0.0}};
  if (stated) form.psdNonNegative = {1};
  return form;
}

// A multiplier of X >= 0 is taken only when it is one: a negative, NaN or
// asymmetric entry, or any entry on a block without the statement, proves
// nothing, however good the bound it would give; an admissible one gives a
// bound at or above the optimum.
TEST(DualCertificateTest, OnlyANonNegativeEntryMultiplierEntersTheCertificate) {
  const double kOptimum = 3.0;
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  auto offDiagonal = [](double value) {
    std::vector<double> N(9, value);
    for (int v = 0; v < 3; ++v) N[v * 3 + v] = 0.0;
    return N;
  };
  struct Case {
    std::string name;
    bool stated;
    std::vector<double> N;
    double t;  // the trace row's multiplier
    bool admissible;
  };
  std::vector<double> asymmetric = offDiagonal(0.5);
  asymmetric[1] = 0.25;
  std::vector<double> withNan = offDiagonal(0.5);
  withNan[3] = withNan[1] = kNan;
  const std::vector<Case> cases = {
      // J + N = I: lambda_max 1, far below the optimum, if it were taken.
      {"negative", true, offDiagonal(-1.0), 1.5, false},
      {"slightly negative", true, offDiagonal(-1e-300), 3.0, false},
      {"not a number", true, withNan, 3.0, false},
      {"asymmetric", true, asymmetric, 4.0, false},
      {"without the statement", false, offDiagonal(0.5), 4.0, false},
      // lambda_max(J + N) = 4 for N = 0.5 off the diagonal.
      {"admissible", true, offDiagonal(0.5), 4.0, true},
      {"zero", true, offDiagonal(0.0), 3.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const conic::StandardForm form = edgelessThetaPlus(c.stated);
    conic::DualCertificate certificate(form);
    const double bound = certificate.bound({c.t}, {c.N});
    EXPECT_FALSE(bound < kOptimum) << bound;
    EXPECT_FALSE(certificate.provesPast({c.t}, kOptimum - 1e-9, {c.N}));
    if (c.admissible) {
      EXPECT_NEAR(bound, c.t, 1e-9);
      EXPECT_TRUE(certificate.provesPast({c.t}, c.t + 1e-6, {c.N}));
    } else {
      EXPECT_EQ(bound, std::numeric_limits<double>::infinity());
      EXPECT_FALSE(certificate.provesPast({c.t}, 100.0, {c.N}));
    }
  }
  const conic::StandardForm form = edgelessThetaPlus(true);
  conic::DualCertificate certificate(form);
  EXPECT_THROW(certificate.bound({3.0}, {std::vector<double>(4, 0.0)}), std::invalid_argument);
  EXPECT_THROW(certificate.bound({3.0}, {offDiagonal(0.0), offDiagonal(0.0)}),
               std::invalid_argument);
}

}  // namespace
