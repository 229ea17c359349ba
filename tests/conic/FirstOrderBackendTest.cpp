#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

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

// The automatic choice follows the measured costs of the theta model where
// one engine is clearly ahead: CSDP on small sparse graphs, the first-order
// engine on dense ones and on large sparse ones (G(300, 0.1): 4.9 s to full
// accuracy against CSDP's 35 s); cases near the crossover are left out.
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
  struct Case {
    int n;
    double p;
    const Settings& settings;
    bool firstOrder;
  };
  const Case cases[] = {
      {30, 0.1, full, false},      {100, 0.1, full, false},    {300, 0.1, full, true},
      {100, 0.5, full, true},      {300, 0.2, full, true},     {60, 0.1, decision, false},
      {125, 0.1, decision, false}, {100, 0.3, decision, true}, {171, 0.35, decision, true},
      {200, 0.1, decision, true},  {300, 0.1, decision, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstOrderIsCheaper(thetaShape(c.n, c.p), c.settings), c.firstOrder)
        << "G(" << c.n << ", " << c.p << ")"
        << (std::isnan(c.settings.decisionThreshold) ? " to full accuracy" : " deciding");
}

// max <J + perturbation * P, X> over X psd with tr X = 1 and X(v, v+1) = 0
// on the edges of the 7-cycle (theta(C7) at perturbation 0); P is a fixed
// symmetric pattern off the edges.
struct CycleSolve {
  double value = 0.0;
  double certified = 0.0;
  int iterations = 0;
  std::shared_ptr<const StartPoint> end;
};

CycleSolve solveCycle(double perturbation, std::shared_ptr<const StartPoint> start) {
  constexpr int n = 7;
  std::vector<double> cost(n * n, 1.0);
  for (int v = 0; v < n; ++v) {
    const int w = (v + 3) % n;  // (v, v + 3) is no edge of C7
    cost[v * n + w] += perturbation * (v % 2 == 0 ? 1.0 : -0.5);
    cost[w * n + v] = cost[v * n + w];
  }
  Model M;
  auto X = M.variable(Domain::inPSDCone(n));
  std::vector<int> diagonal;
  for (int v = 0; v < n; ++v) diagonal.push_back(v);
  M.constraint(Expr::sum(X->pick(diagonal, diagonal)), Domain::equalsTo(1.0));
  for (int v = 0; v < n; ++v) M.constraint(X->index(v, (v + 1) % n), Domain::equalsTo(0.0));
  M.objective(ObjectiveSense::Maximize, Expr::dot(Matrix::dense(n, n, cost), X));
  M.boundSize(1.0);
  M.setSolverParam("sdpEngine", "first-order");
  M.setStartPoint(std::move(start));
  M.solve();
  EXPECT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::Optimal);
  return {M.primalObjValue(), M.certifiedBound(), M.getSolverIterations(), M.endPoint()};
}

// A solve started from the end of an earlier one reaches the same value and
// a bound that is still proven (from the same model's end in a fraction of
// the iterations); a start that does not fit the block is refused.
TEST(FirstOrderBackendTest, StartPointOfAnEarlierSolve) {
  const double thetaC7 = 7.0 * std::cos(M_PI / 7.0) / (1.0 + std::cos(M_PI / 7.0));
  const CycleSolve cold = solveCycle(0.0, nullptr);
  ASSERT_TRUE(cold.end);
  ASSERT_EQ(cold.end->X.size(), 1u);
  EXPECT_NEAR(cold.value, thetaC7, 1e-5);

  const CycleSolve again = solveCycle(0.0, cold.end);
  EXPECT_NEAR(again.value, thetaC7, 1e-5);
  EXPECT_GE(again.certified, thetaC7);
  EXPECT_LT(again.iterations, cold.iterations / 4);

  for (double perturbation : {0.02, -0.05}) {
    const CycleSolve nearbyCold = solveCycle(perturbation, nullptr);
    const CycleSolve nearbyWarm = solveCycle(perturbation, cold.end);
    EXPECT_NEAR(nearbyWarm.value, nearbyCold.value, 1e-5) << perturbation;
    EXPECT_GE(nearbyWarm.certified, nearbyCold.value - 1e-6) << perturbation;
  }

  auto misfit = std::make_shared<StartPoint>();
  misfit->X = {std::vector<double>(4, 1.0)};
  misfit->S = {std::vector<double>(4, 1.0)};
  misfit->penalty = 1e6;
  EXPECT_THROW(solveCycle(0.0, misfit), std::invalid_argument);
}

// theta of the odd cycle C_n in trace form: max <J, X>, tr X = 1, X_ij = 0
// on the edges, X psd; theta = n cos(pi/n) / (1 + cos(pi/n)).
TEST(FirstOrderBackendTest, AnInterruptEndsTheSolveWithACertifiedBound) {
  const int n = 25;
  const double theta = n * std::cos(M_PI / n) / (1.0 + std::cos(M_PI / n));
  for (const int pollsBeforeInterrupt : {3, -1}) {
    SCOPED_TRACE(pollsBeforeInterrupt);
    Model M;
    auto X = M.variable(Domain::inPSDCone(n));
    M.objective(ObjectiveSense::Maximize,
                Expr::dot(Matrix::dense(n, n, std::vector<double>(n * n, 1.0)), X));
    std::vector<int> diagonal(n);
    for (int i = 0; i < n; ++i) diagonal[i] = i;
    M.constraint(
        Expr::dot(Matrix::sparse(n, n, diagonal, diagonal, std::vector<double>(n, 1.0)), X),
        Domain::equalsTo(1.0));
    for (int i = 0; i < n; ++i)
      M.constraint(X->index(std::max(i, (i + 1) % n), std::min(i, (i + 1) % n)),
                   Domain::equalsTo(0.0));
    M.boundSize(1.0);
    M.setSolverParam("sdpEngine", "first-order");
    int polls = 0;
    if (pollsBeforeInterrupt > 0) {
      M.setInterrupt([&polls, pollsBeforeInterrupt] { return ++polls > pollsBeforeInterrupt; });
    }
    M.solve();
    EXPECT_GE(M.certifiedBound(), theta - 1e-9);
    if (pollsBeforeInterrupt > 0) {
      EXPECT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::MaxIterations);
      EXPECT_EQ(M.getSolverIterations(), pollsBeforeInterrupt + 1);
      EXPECT_TRUE(std::isfinite(M.certifiedBound()));
    } else {
      EXPECT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::Optimal);
      EXPECT_NEAR(M.certifiedBound(), theta, 1e-4);
    }
  }
}

}  // namespace
}  // namespace conic
