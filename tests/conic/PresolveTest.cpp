#include <gtest/gtest.h>

#include <array>

#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Matrix.h"
#include "conic/Model.h"
#include "conic/Presolve.h"

namespace conic {
namespace {

// Two variables; row r is coefficients a0, a1 with right-hand side b.
StandardForm twoColumnForm(const std::vector<std::array<double, 3>>& rows) {
  StandardForm form;
  form.cones = {{ConeKind::NonNegative, 2}};
  form.c = {1.0, 1.0};
  form.numRows = static_cast<int>(rows.size());
  for (int r = 0; r < form.numRows; ++r) {
    for (int col = 0; col < 2; ++col)
      if (rows[r][col] != 0.0) form.A.push_back({r, col, rows[r][col]});
    form.b.push_back(rows[r][2]);
  }
  return form;
}

TEST(PresolveTest, DropsRepeatedAndEmptyRowsKeepsTheRest) {
  StandardForm form = twoColumnForm({{1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {2, 1, 3}, {1, 2, 3}});
  std::string reason;
  ASSERT_TRUE(presolve(form, reason));
  ASSERT_EQ(form.numRows, 2);
  EXPECT_EQ(form.b, (std::vector<double>{3, 3}));
  ASSERT_EQ(form.A.size(), 4u);
  EXPECT_EQ(form.A[2].row, 1);
  EXPECT_DOUBLE_EQ(form.A[2].value, 2.0);
}

TEST(PresolveTest, ContradictionsMakeTheFormInfeasible) {
  for (const auto& rows : std::vector<std::vector<std::array<double, 3>>>{
           {{1, 2, 3}, {1, 2, 4}},  // same coefficients, other right-hand side
           {{1, 0, 1}, {0, 0, 2}},  // 0 = 2
       }) {
    StandardForm form = twoColumnForm(rows);
    std::string reason;
    EXPECT_FALSE(presolve(form, reason));
    EXPECT_FALSE(reason.empty());
  }
}

TEST(PresolveTest, InconsistentRepeatedConstraintIsInfeasibleWithoutABackend) {
  Model M;
  auto X = M.variable(Domain::inPSDCone(2));
  M.constraint(X->index(0, 1), Domain::equalsTo(0.0));
  M.constraint(X->index(1, 0), Domain::equalsTo(0.5));
  M.objective(ObjectiveSense::Maximize, Expr::sum(X));
  M.solve();
  EXPECT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::PrimalInfeasible);
  EXPECT_STREQ(M.getBackendName(), "presolve");
}

// Symmetric coefficients on a matrix variable meet at one lower-triangle
// position and are summed; repeated statements of one row leave one row.
TEST(PresolveTest, SymmetricCoefficientsSumToOneEntry) {
  Model M;
  auto X = M.variable(Domain::inPSDCone(3));
  auto B = Matrix::sparse(3, 3, {1, 2}, {2, 1}, {0.5, 0.5});
  M.constraint(Expr::dot(B, X), Domain::equalsTo(0.0));
  M.constraint(Expr::dot(B, X), Domain::equalsTo(0.0));
  M.constraint(X->index(2, 1), Domain::equalsTo(0.0));
  bool feasible = false;
  StandardForm form = M.standardForm(feasible);
  ASSERT_TRUE(feasible);
  ASSERT_EQ(form.numRows, 1);
  ASSERT_EQ(form.psdA.size(), 1u);
  EXPECT_EQ(form.psdA[0].i, 2);
  EXPECT_EQ(form.psdA[0].j, 1);
  EXPECT_DOUBLE_EQ(form.psdA[0].value, 0.5);  // <M, X> = 2 * 0.5 * X(2,1)
}

// The bundle master's pattern: a free vector whose slices go into the
// non-negative orthant and rotated cones becomes cone blocks, no rows.
TEST(PresolveTest, ConstrainedSlicesBecomeConeBlocks) {
  Model M;
  auto x = M.variable(8);
  M.constraint(x->slice(0, 2), Domain::greaterThan(0.0));
  M.constraint(x->slice(2, 5), Domain::inRotatedQCone());
  M.constraint(x->slice(5, 8), Domain::inRotatedQCone());
  M.constraint(Expr::sum(x), Domain::equalsTo(1.0));
  bool feasible = false;
  StandardForm form = M.standardForm(feasible);
  ASSERT_TRUE(feasible);
  EXPECT_EQ(form.numRows, 1);
  ASSERT_EQ(form.cones.size(), 3u);
  EXPECT_EQ(form.cones[0].kind, ConeKind::NonNegative);
  EXPECT_EQ(form.cones[0].size, 2);
  EXPECT_EQ(form.cones[1].kind, ConeKind::RotatedQuadratic);
  EXPECT_EQ(form.cones[2].size, 3);
  // An element already in a cone goes into a second cone through a copy.
  M.constraint(x->slice(4, 6), Domain::inRotatedQCone());
  form = M.standardForm(feasible);
  EXPECT_EQ(form.numRows, 3);
  EXPECT_EQ(form.numLinear(), 10);
}

}  // namespace
}  // namespace conic
