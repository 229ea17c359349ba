#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "conic/BackendSelection.h"
#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Matrix.h"
#include "conic/Model.h"
#include "conic/firstorder/FirstOrderBackend.h"

namespace conic {
namespace {

// min <C, X> with C = [[1, 2], [2, 1]] over X psd with unit diagonal: the
// optimum -2 at X = [[1, -1], [-1, 1]], so tr X = 2 on every feasible point.
double solveUnitDiagonal(const char* engine, bool declareSize, double& certified) {
  Model M;
  auto X = M.variable(Domain::inPSDCone(2));
  M.objective(ObjectiveSense::Minimize, Expr::dot(Matrix::dense(2, 2, {1.0, 2.0, 2.0, 1.0}), X));
  M.constraint(X->index(0, 0), Domain::equalsTo(1.0));
  M.constraint(X->index(1, 1), Domain::equalsTo(1.0));
  if (declareSize) M.boundSize(2.0);
  M.setSolverParam("sdpEngine", engine);
  M.solve();
  EXPECT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::Optimal) << engine;
  EXPECT_STREQ(M.getBackendName(), engine == std::string("csdp") ? "CSDP" : "first-order");
  certified = M.certifiedBound();
  return M.primalObjValue();
}

// A minimisation gets a lower bound; without a stated size it is proven only
// when the dual slack is positive semidefinite beyond rounding.
TEST(FirstOrderBackendTest, MinimisationGetsACertifiedLowerBound) {
  for (const char* engine : {"first-order", "csdp"}) {
    double certified = 0.0;
    EXPECT_NEAR(solveUnitDiagonal(engine, true, certified), -2.0, 1e-5) << engine;
    EXPECT_LE(certified, -2.0) << engine;
    EXPECT_GE(certified, -2.0 - 1e-5) << engine;
    solveUnitDiagonal(engine, false, certified);
    EXPECT_LE(certified, -2.0) << engine;
  }
}

// Rows must touch disjoint entries of one PSD block, with no vector columns.
TEST(FirstOrderBackendTest, AcceptsOneBlockWithRowsOnDisjointEntries) {
  FirstOrderBackend backend;
  StandardForm form;
  form.numRows = 2;
  form.b = {1.0, 0.0};
  form.psdOrders = {3};
  form.psdA = {{0, 0, 0, 0, 1.0}, {1, 0, 1, 1, 1.0}, {1, 0, 1, 0, -0.5}};
  EXPECT_TRUE(backend.accepts(form));
  form.psdA.push_back({0, 0, 1, 0, 1.0});  // (1, 0) in both rows
  EXPECT_FALSE(backend.accepts(form));
  form.psdA.pop_back();
  form.psdOrders = {3, 2};
  EXPECT_FALSE(backend.accepts(form));
  form.psdOrders = {3};
  form.cones = {{ConeKind::NonNegative, 1}};
  form.c = {0.0};
  EXPECT_FALSE(backend.accepts(form));
}

// The automatic choice follows the measured crossover of the theta model:
// CSDP on sparse graphs (edge density up to about 0.2 in trees of up to a few
// hundred vertices), the first-order engine on denser ones.
TEST(FirstOrderBackendTest, AutomaticChoiceFollowsTheCrossover) {
  auto thetaShape = [](int n, double p) {
    StandardForm form;
    form.psdOrders = {n + 1};
    form.numRows = 1 + n + static_cast<int>(p * n * (n - 1) / 2);
    return form;
  };
  Settings full;
  Settings decision;
  decision.decisionThreshold = 10.0;
  EXPECT_FALSE(firstOrderIsCheaper(thetaShape(30, 0.1), full));
  EXPECT_FALSE(firstOrderIsCheaper(thetaShape(100, 0.1), full));
  EXPECT_FALSE(firstOrderIsCheaper(thetaShape(300, 0.1), full));
  EXPECT_TRUE(firstOrderIsCheaper(thetaShape(100, 0.5), full));
  EXPECT_TRUE(firstOrderIsCheaper(thetaShape(300, 0.2), full));
  EXPECT_FALSE(firstOrderIsCheaper(thetaShape(125, 0.1), decision));
  EXPECT_FALSE(firstOrderIsCheaper(thetaShape(150, 0.1), decision));
  EXPECT_FALSE(firstOrderIsCheaper(thetaShape(128, 0.14), decision));
  EXPECT_TRUE(firstOrderIsCheaper(thetaShape(100, 0.3), decision));
  EXPECT_TRUE(firstOrderIsCheaper(thetaShape(171, 0.35), decision));
}

}  // namespace
}  // namespace conic
