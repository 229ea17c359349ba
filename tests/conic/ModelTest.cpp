#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Matrix.h"
#include "conic/Model.h"

namespace conic {
namespace {

constexpr double kTol = 1e-6;

// max x0 + 2 x1 s.t. x0 + x1 <= 4, x0 - x1 = 1, x >= 0: x = (2.5, 1.5), 5.5.
TEST(ModelTest, LinearProgramWithEqualityAndInequality) {
  Model M;
  auto x = M.variable(Domain::greaterThan(0.0, 2));
  M.objective(ObjectiveSense::Maximize, Expr::dot(Matrix::dense(1, 2, {1.0, 2.0}), x));
  M.constraint(Expr::sum(x), Domain::lessThan(4.0));
  M.constraint(Expr::mul(Matrix::dense(1, 2, {1.0, -1.0}), x), Domain::equalsTo(1.0));
  M.solve();
  ASSERT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::Optimal);
  EXPECT_NEAR(M.primalObjValue(), 5.5, kTol);
  std::vector<double> level = x->level();
  EXPECT_NEAR(level[0], 2.5, kTol);
  EXPECT_NEAR(level[1], 1.5, kTol);
  EXPECT_GT(M.getSolverIterations(), 0);
}

// min <C, X> over 2x2 PSD X with trace 1: the smallest eigenvalue of C.
TEST(ModelTest, TwoByTwoPsdGivesSmallestEigenvalue) {
  Model M("sdp");
  auto X = M.variable(Domain::inPSDCone(2));
  M.objective(ObjectiveSense::Minimize, Expr::dot(Matrix::dense(2, 2, {2.0, 1.0, 1.0, 2.0}), X));
  M.constraint(Expr::add(X->index(0, 0), X->index(1, 1)), Domain::equalsTo(1.0));
  M.solve();
  ASSERT_TRUE(isSuccess(M.getPrimalSolutionStatus()));
  EXPECT_NEAR(M.primalObjValue(), 1.0, kTol);
  std::vector<double> level = X->level();
  EXPECT_NEAR(level[1], -0.5, kTol);
  EXPECT_DOUBLE_EQ(level[1], level[2]);
}

// A free vector whose slices are constrained, a matrix block as a view, a
// picked list reshaped into a matrix and a constant term in the objective.
TEST(ModelTest, ViewsReshapeAndConstantTerm) {
  Model M;
  auto X = M.variable(Domain::inPSDCone(3));
  auto block = X->slice({1, 1}, {3, 3});
  auto picked = X->pick({1, 1, 2, 2}, {1, 2, 1, 2})->reshape(2, 2);
  // X(1..2, 1..2) = [[1, 0.5], [0.5, 1]] stated twice: as the block and as the
  // reshaped pick; the repeated rows must not hurt.
  auto target = Matrix::dense(2, 2, {1.0, 0.5, 0.5, 1.0});
  M.constraint(block, Domain::equalsTo(target));
  M.constraint(Expr::sub(picked, Expr::constTerm(target)), Domain::equalsTo(0.0));
  M.constraint(X->index(0, 0), Domain::equalsTo(1.0));
  // max X(0,1) + X(0,2) + 3: with the block fixed, X(0,1) = X(0,2) = sqrt(3/4).
  auto objective = Expr::add(Expr::add(X->index(0, 1), X->index(0, 2)), Expr::constTerm(3.0));
  M.objective(ObjectiveSense::Maximize, objective);
  M.solve();
  ASSERT_TRUE(isSuccess(M.getPrimalSolutionStatus()));
  EXPECT_NEAR(M.primalObjValue(), 3.0 + std::sqrt(3.0), 1e-5);
  std::vector<double> b = block->level();
  EXPECT_NEAR(b[1], 0.5, kTol);
  EXPECT_NEAR(b[3], 1.0, kTol);
}

// Sum of lambda_i * M_i with scalar views, negation, and matrix equality.
TEST(ModelTest, ScalarTimesMatrixAndNegation) {
  Model M;
  auto lambda = M.variable(Domain::greaterThan(0.0, 2));
  auto y = M.variable(2);
  M.constraint(Expr::sum(lambda), Domain::equalsTo(1.0));
  auto combination = Expr::add(Expr::constTerm(Matrix::sparse(2, 1)),
                               Expr::add(Expr::mul(lambda->index(0), Matrix::dense(2, 1, {1, 0})),
                                         Expr::mul(lambda->index(1), Matrix::dense(2, 1, {0, 1}))));
  M.constraint(Expr::add(combination, Expr::neg(y->reshape(2, 1))),
               Domain::equalsTo(Matrix::sparse(2, 1)));
  // y = lambda; max 3 y0 + y1 puts all weight on lambda0.
  M.objective(ObjectiveSense::Maximize, Expr::mul(y, Matrix::dense(2, 1, {3.0, 1.0})));
  M.solve();
  ASSERT_TRUE(isSuccess(M.getPrimalSolutionStatus()));
  EXPECT_NEAR(M.primalObjValue(), 3.0, kTol);
  EXPECT_NEAR(y->level()[0], 1.0, kTol);
}

// The bundle master's pattern through the second-order-cone backend: a free
// vector, one slice non-negative, consecutive slices in rotated cones.
// min a + r1 + r2 with a >= 0, (r1, 1, a - 1) and (r2, 1, a + 1) in rotated
// cones (2 r >= w^2): minimise a + (a-1)^2/2 + (a+1)^2/2 over a >= 0: a = 0, 1.
TEST(ModelTest, RotatedConeSlicesOfAFreeVector) {
  Model M;
  auto x = M.variable(7);
  M.constraint(x->slice(0, 1), Domain::greaterThan(0.0));
  M.constraint(x->slice(1, 4), Domain::inRotatedQCone());
  M.constraint(x->slice(4, 7), Domain::inRotatedQCone());
  auto ties = Matrix::sparse(4, 7, {0, 1, 1, 2, 3, 3}, {2, 3, 0, 5, 6, 0},
                             {1.0, 1.0, -1.0, 1.0, 1.0, -1.0});
  M.constraint(Expr::mul(ties, x), Domain::equalsTo(std::vector<double>{1.0, -1.0, 1.0, 1.0}));
  M.objective(ObjectiveSense::Minimize,
              Expr::dot(Matrix::sparse(1, 7, {0, 0, 0}, {0, 1, 4}, {1.0, 1.0, 1.0}), x));
  M.solve();
  ASSERT_TRUE(isSuccess(M.getPrimalSolutionStatus())) << M.getSolverMessage();
  EXPECT_NEAR(M.primalObjValue(), 1.0, kTol);
  EXPECT_NEAR(x->level()[0], 0.0, kTol);
}

TEST(ModelTest, SparseMatrixEntriesReadBack) {
  // A repeated position holds the sum; explicit zeros are kept as entries.
  auto m = Matrix::sparse(3, 4, {2, 0, 2, 1}, {3, 1, 3, 0}, {1.5, -2.0, 0.5, 0.0});
  EXPECT_DOUBLE_EQ(m->get(2, 3), 2.0);
  EXPECT_DOUBLE_EQ(m->get(0, 1), -2.0);
  EXPECT_DOUBLE_EQ(m->get(1, 0), 0.0);
  EXPECT_DOUBLE_EQ(m->get(1, 2), 0.0);
  EXPECT_EQ(m->numNonzeros(), 3);
  EXPECT_DOUBLE_EQ(Matrix::dense(2, 2, {1, 2, 3, 4})->get(1, 0), 3.0);
  EXPECT_DOUBLE_EQ(Matrix::sparse(5, 5)->get(4, 4), 0.0);
}

TEST(ModelTest, MisuseThrowsNamingTheArgument) {
  Model M;
  auto x = M.variable(3);
  auto X = M.variable(Domain::inPSDCone(2));
  struct Case {
    std::string argument;
    std::function<void()> call;
  };
  std::vector<Case> cases = {
      {"subi", [] { Matrix::sparse(2, 2, {2}, {0}, {1.0}); }},
      {"value", [] { Matrix::sparse(2, 2, {0}, {0}, {}); }},
      {"values", [] { Matrix::dense(2, 2, {1.0}); }},
      {"i", [&] { x->index(3); }},
      {"j", [&] { X->index(0, 2); }},
      {"last", [&] { x->slice(1, 4); }},
      {"rows", [&] { x->pick({0}, {0}); }},
      {"size", [&] { x->reshape(4); }},
      {"e",
       [&] {
         Expr::dot(Matrix::dense(1, 2, {1, 1}), x);
       }},
      {"e",
       [&] {
         Expr::mul(Matrix::dense(2, 2, {1, 0, 0, 1}), x);
       }},
      {"terms", [&] { Expr::add(x, X); }},
      {"domain",
       [&] {
         M.constraint(x, Domain::equalsTo(std::vector<double>{1, 2}));
       }},
      {"e", [&] { M.objective(ObjectiveSense::Minimize, x); }},
      {"name", [&] { M.setSolverParam("intpntSpeed", "fast"); }},
      {"value", [&] { M.setSolverParam("intpntMultiThread", "maybe"); }},
      {"value", [&] { M.setSolverParam("firstOrderTolerance", 1.0); }},
      {"value", [&] { M.setSolverParam("firstOrderTolerance", "1e-5x"); }},
      {"name", [&] { M.setSolverParam("intpntMaxIterations", 1e-5); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for " << c.argument;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.argument + ":", 0), 0u) << e.what();
    }
  }
  M.setSolverParam("intpntMultiThread", "off");
}

TEST(ModelTest, ModelIsReleasedWhenAnExceptionPasses) {
  std::shared_ptr<Variable> kept;
  auto build = [&kept] {
    Model M("sdp");
    kept = M.variable(2);
    M.constraint(Expr::sum(kept), Domain::equalsTo(1.0));
    M.solve();
    ASSERT_TRUE(isSuccess(M.getPrimalSolutionStatus()));
    kept->level();  // readable while the model lives
    throw std::runtime_error("leaving the scope");
  };
  EXPECT_THROW(build(), std::runtime_error);
  ASSERT_TRUE(kept);
  EXPECT_THROW(kept->level(), std::logic_error);
}

// Failures are told apart: x >= 0 with sum -1 has no solution; max x0 with
// x0 - x1 = 0 and x >= 0 has no bounded one.
TEST(ModelTest, InfeasibleAndUnboundedModelsAreReportedAsSuch) {
  Model infeasible;
  auto x = infeasible.variable(Domain::greaterThan(0.0, 2));
  infeasible.constraint(Expr::sum(x), Domain::equalsTo(-1.0));
  infeasible.objective(ObjectiveSense::Minimize, Expr::sum(x));
  infeasible.solve();
  EXPECT_EQ(infeasible.getPrimalSolutionStatus(), SolutionStatus::PrimalInfeasible);

  Model unbounded;
  auto y = unbounded.variable(Domain::greaterThan(0.0, 2));
  unbounded.constraint(Expr::mul(Matrix::dense(1, 2, {1.0, -1.0}), y), Domain::equalsTo(0.0));
  unbounded.objective(ObjectiveSense::Maximize, y->index(0));
  unbounded.solve();
  EXPECT_EQ(unbounded.getPrimalSolutionStatus(), SolutionStatus::DualInfeasible);
}

}  // namespace
}  // namespace conic
