/*
 * Runs the second-order cone backend on small problems and checks its answers by recomputing them
 * from the form. The forms are either written by hand with optima that can be worked out on paper,
 * or generated around a chosen optimal pair, so the right objective is known before the solve.
 * expectFeasible then evaluates A x and cone membership for optimal points and, with b set to
 * zero, for the rays of unbounded problems. The remaining tests cover the iteration limit and the
 * forms that solve must refuse with std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "conic/socp/SocpBackend.h"

namespace conic {
namespace {

// Independent checks of a returned point: A x against b, and cone membership.
std::vector<double> product(const StandardForm& f, const std::vector<double>& x) {
  // Triplets are added into their row, so repeated entries for one position sum up and a row
  // without entries stays at zero.
  std::vector<double> ax(f.numRows, 0.0);
  for (const Triplet& t : f.A) ax[t.row] += t.value * x[t.col];
  return ax;
}

// Returns the largest violation over the cones, or 0 for a member, while o walks through x in cone
// order. The plain quadratic cone compares the norm of the tail with the head, but the rotated one
// is measured in squared units: (1, 1, 2) gives 4 - 2 = 2. Free blocks add no violation, yet they
// still have to advance the offset.
double coneViolation(const StandardForm& f, const std::vector<double>& x) {
  double worst = 0.0;
  int o = 0;
  for (const Cone& cone : f.cones) {
    double tail = 0.0;
    // A rotated cone has two heads, so its tail starts at the third entry.
    const int start = cone.kind == ConeKind::RotatedQuadratic ? 2 : 1;
    for (int i = start; i < cone.size; ++i) tail += x[o + i] * x[o + i];
    if (cone.kind == ConeKind::NonNegative) {
      for (int i = 0; i < cone.size; ++i) worst = std::max(worst, -x[o + i]);
    } else if (cone.kind == ConeKind::Quadratic) {
      worst = std::max(worst, std::sqrt(tail) - x[o]);
    } else if (cone.kind == ConeKind::RotatedQuadratic) {
      worst = std::max({worst, -x[o], -x[o + 1], tail - 2.0 * x[o] * x[o + 1]});
    }
    o += cone.size;
  }
  return worst;
}

// The size check is an ASSERT because the code below indexes x by column and by cone offset. A
// failing ASSERT leaves only this helper, and the calling test goes on.
void expectFeasible(const StandardForm& f, const std::vector<double>& x, double tol) {
  ASSERT_EQ(static_cast<int>(x.size()), f.numLinear());
  const std::vector<double> ax = product(f, x);
  for (int r = 0; r < f.numRows; ++r) EXPECT_NEAR(ax[r], f.b[r], tol) << "row " << r;
  EXPECT_LE(coneViolation(f, x), tol);
}

// Takes the row count from b and compares nothing else, so tests can build a form here and then
// spoil single fields. Triplets are written as row, column, value, with both indices from 0.
StandardForm makeForm(Sense sense, std::vector<Cone> cones, std::vector<double> c,
                      std::vector<Triplet> A, std::vector<double> b, double constant = 0.0) {
  StandardForm f;
  f.sense = sense;
  f.cones = std::move(cones);
  f.c = std::move(c);
  f.A = std::move(A);
  f.b = std::move(b);
  f.numRows = static_cast<int>(f.b.size());
  f.objectiveConstant = constant;
  return f;
}

struct KnownCase {
  std::string name;
  StandardForm form;
  double objective;
  std::vector<double> x;
};

// Each optimum is attained at a single point, which is why x can be compared entry by entry. In
// the last case the head is fixed at 2, so the sum of the free variables can fall to -2, and their
// difference of 1 then gives -0.5 and -1.5.
std::vector<KnownCase> knownCases() {
  const Sense mn = Sense::Minimize;
  const Sense mx = Sense::Maximize;
  const double h = std::sqrt(0.5);
  return {
      // |(3, 4)| = 5.
      {"NormOfThreeFour",
       makeForm(mn, {{ConeKind::Quadratic, 3}}, {1, 0, 0}, {{0, 1, 1}, {1, 2, 1}}, {3, 4}),
       5.0,
       {5, 3, 4}},
      // 2 r s >= w^2 with r = 1, w = 3: s >= 4.5.
      {"RotatedWithFixedR",
       makeForm(mn, {{ConeKind::RotatedQuadratic, 3}}, {0, 1, 0}, {{0, 0, 1}, {1, 2, 1}}, {1, 3}),
       4.5,
       {1, 4.5, 3}},
      // 2 r s >= w^2 with r + s = 4, w = 2: s >= 2 - sqrt2. One row meets
      // both r and s, so its entries meet again (and cancel) in the
      // rotated coordinates.
      {"RotatedWithRowOnBothHeads",
       makeForm(mn, {{ConeKind::RotatedQuadratic, 3}}, {0, 1, 0}, {{0, 0, 1}, {0, 1, 1}, {1, 2, 1}},
                {4, 2}),
       2.0 - std::sqrt(2.0),
       {2.0 + std::sqrt(2.0), 2.0 - std::sqrt(2.0), 2}},
      // max y + 1/2 with y free, y + s1 = 2, y - s2 = -1: y = 2.
      {"FreeVariableMaximised",
       makeForm(mx, {{ConeKind::Free, 1}, {ConeKind::NonNegative, 2}}, {1, 0, 0},
                {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 2, -1}}, {2, -1}, 0.5),
       2.5,
       {2, 0, 3}},
      // max x1 + x2 over the unit disc.
      {"LinearOverDisc",
       makeForm(mx, {{ConeKind::Quadratic, 3}}, {0, 1, 1}, {{0, 0, 1}}, {1}),
       std::sqrt(2.0),
       {1, h, h}},
      // min -x1 - x2, x1 + 2 x2 <= 4, 3 x1 + x2 <= 6: vertex (8/5, 6/5).
      {"LinearProgramVertex",
       makeForm(mn, {{ConeKind::NonNegative, 4}}, {-1, -1, 0, 0},
                {{0, 0, 1}, {0, 1, 2}, {0, 2, 1}, {1, 0, 3}, {1, 1, 1}, {1, 3, 1}}, {4, 6}),
       -2.8,
       {1.6, 1.2, 0, 0}},
      // Two free variables tied by equalities, one cone bounding their sum.
      {"FreeVariablesIntoCone",
       makeForm(mn, {{ConeKind::Free, 2}, {ConeKind::Quadratic, 2}}, {1, 1, 0, 0},
                {{0, 0, 1}, {0, 1, 1}, {0, 3, -1}, {1, 2, 1}, {2, 0, 1}, {2, 1, -1}}, {0, 2, 1}),
       -2.0,
       {-0.5, -1.5, 2, -2}},
  };
}

TEST(SocpBackendTest, SolvesSmallProblemsWithKnownOptima) {
  for (const KnownCase& kc : knownCases()) {
    SCOPED_TRACE(kc.name);
    SocpBackend backend;
    const Solution s = backend.solve(kc.form, Settings{});
    ASSERT_EQ(s.status, SolutionStatus::Optimal);
    EXPECT_NEAR(s.primalObjective, kc.objective, 1e-7);
    ASSERT_EQ(s.x.size(), kc.x.size());
    // Along a curved cone boundary the objective changes only to second order near the optimum, so
    // the point is less sharply determined than the objective and gets the wider tolerance.
    for (std::size_t i = 0; i < kc.x.size(); ++i) EXPECT_NEAR(s.x[i], kc.x[i], 1e-6) << i;
    expectFeasible(kc.form, s.x, 1e-7);
    EXPECT_GT(s.iterations, 0);
  }
}

// Three forms have no feasible point: a sum of non-negatives equal to -1, the pair (1, 2) with 2 >
// 1, and (1, 1, 2) with 2 * 1 * 1 < 4. The other two are feasible but improve without end, one
// along x0 = x1, the other by raising the head while the tail stays at 1.
TEST(SocpBackendTest, ReportsInfeasibilityAndUnboundednessApart) {
  const Sense mn = Sense::Minimize;
  struct Case {
    std::string name;
    StandardForm form;
    SolutionStatus status;
  };
  const std::vector<Case> cases = {
      {"NegativeSumOfNonNegatives",
       makeForm(mn, {{ConeKind::NonNegative, 2}}, {1, 1}, {{0, 0, 1}, {0, 1, 1}}, {-1}),
       SolutionStatus::PrimalInfeasible},
      {"PointOutsideCone",
       makeForm(mn, {{ConeKind::Quadratic, 2}}, {1, 0}, {{0, 0, 1}, {1, 1, 1}}, {1, 2}),
       SolutionStatus::PrimalInfeasible},
      {"RotatedPointOutside",
       makeForm(mn, {{ConeKind::RotatedQuadratic, 3}}, {0, 1, 0}, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}},
                {1, 1, 2}),
       SolutionStatus::PrimalInfeasible},
      {"UnboundedRay",
       makeForm(mn, {{ConeKind::NonNegative, 2}}, {-1, 0}, {{0, 0, 1}, {0, 1, -1}}, {0}),
       SolutionStatus::DualInfeasible},
      {"UnboundedAlongCone",
       makeForm(Sense::Maximize, {{ConeKind::Free, 1}, {ConeKind::Quadratic, 2}}, {0, 1, 0},
                {{0, 2, 1}, {1, 0, 1}}, {1, 3}),
       SolutionStatus::DualInfeasible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocpBackend backend;
    const Solution s = backend.solve(c.form, Settings{});
    ASSERT_EQ(s.status, c.status);
    if (c.status != SolutionStatus::DualInfeasible) continue;
    // The returned ray: A x = 0, x in K, improving the objective.
    StandardForm homogeneous = c.form;
    // Zeroing b in a copy lets expectFeasible check a direction instead of a point.
    std::fill(homogeneous.b.begin(), homogeneous.b.end(), 0.0);
    expectFeasible(homogeneous, s.x, 1e-7);
    double cx = 0.0;
    for (std::size_t i = 0; i < s.x.size(); ++i) cx += c.form.c[i] * s.x[i];
    // The zero vector also meets A x = 0 and lies in the cones, so a clear improvement is required
    // as well. For maximisation the sign is flipped, since there a growing c'x is the improvement.
    EXPECT_LT(c.form.sense == Sense::Maximize ? -cx : cx, -0.5);
  }
}

// A random problem over every cone kind with a known optimal pair: x* and
// z* complementary on the boundaries, b = A x*, c = A'y* + z*. Three
// non-negative columns touch every row.
StandardForm knownOptimumProblem(unsigned seed, double& optimum) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int rows = 14;
  StandardForm f;
  f.cones = {{ConeKind::Free, 2},
             {ConeKind::NonNegative, 10},
             {ConeKind::Quadratic, 4},
             {ConeKind::RotatedQuadratic, 3}};
  const int n = f.numLinear();
  std::vector<double> x(n, 0.0), z(n, 0.0), y(rows);
  // Both lists must hold 2 + 10 + 4 + 3 = 19 entries, as they replace the sized vectors and are
  // indexed by column. Each block has x'z = 0: the quadratic one gives 2 - 0.72 - 1.28, the
  // rotated one 0.5 + 0.5 - 1.
  x = {0.3, -0.7, 1, 0, 2, 0, 0.5, 0, 1, 0, 3, 0.2, 1, 0.6, 0.8, 0, 1, 0.5, 1};
  z = {0, 0, 0, 1, 0, 2, 0, 0.5, 0, 1, 0, 0, 2, -1.2, -1.6, 0, 0.5, 1, -1};
  for (double& v : y) v = u(rng);
  for (int col = 0; col < n; ++col) {
    const bool dense = col >= 2 && col < 5;
    for (int r = 0; r < rows; ++r) {
      // The residue test gives a column two or three rows and the diagonal at most one more, while
      // a dense column gets all 14, so a threshold of 8 separates them. The diagonal also leaves
      // no row empty.
      if (dense || (r + 3 * col) % 5 == 0 || r == col % rows) f.A.push_back({r, col, u(rng)});
    }
  }
  f.numRows = rows;
  f.b.assign(rows, 0.0);
  f.c = z;
  for (const Triplet& t : f.A) {
    f.b[t.row] += t.value * x[t.col];
    f.c[t.col] += t.value * y[t.row];
  }
  // Since x'z = 0, this sum equals b'y. Any other feasible x has c'x = b'y + z'x, which is no
  // smaller, so x* is optimal for minimisation.
  optimum = 0.0;
  for (int i = 0; i < n; ++i) optimum += f.c[i] * x[i];
  return f;
}

TEST(SocpBackendTest, DenseColumnPathAgreesWithPlainFactorisation) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    double optimum = 0.0;
    const StandardForm f = knownOptimumProblem(seed, optimum);
    SocpBackend apart(8);
    SocpBackend together(INT_MAX);
    const Solution a = apart.solve(f, Settings{});
    const Solution t = together.solve(f, Settings{});
    // The counts show that the two runs really took different paths; without them both could reach
    // the optimum by the same one.
    EXPECT_EQ(apart.denseColumns(), 3);
    EXPECT_EQ(together.denseColumns(), 0);
    ASSERT_EQ(a.status, SolutionStatus::Optimal);
    ASSERT_EQ(t.status, SolutionStatus::Optimal);
    EXPECT_NEAR(a.primalObjective, optimum, 1e-7 * (1.0 + std::abs(optimum)));
    EXPECT_NEAR(t.primalObjective, optimum, 1e-7 * (1.0 + std::abs(optimum)));
    expectFeasible(f, a.x, 1e-7);
    expectFeasible(f, t.x, 1e-7);
  }
}

// Relies on this problem needing more than two iterations. The count must equal the limit, so the
// solver may neither give up early nor run one step over.
TEST(SocpBackendTest, StopsAtTheIterationLimit) {
  double optimum = 0.0;
  const StandardForm f = knownOptimumProblem(4, optimum);
  Settings settings;
  settings.maxIterations = 2;
  SocpBackend backend;
  const Solution s = backend.solve(f, settings);
  EXPECT_EQ(s.status, SolutionStatus::MaxIterations);
  EXPECT_EQ(s.iterations, 2);
}

TEST(SocpBackendTest, AcceptsExactlyFormsWithoutPsdParts) {
  SocpBackend backend;
  StandardForm f = makeForm(Sense::Minimize, {{ConeKind::NonNegative, 1}}, {1}, {{0, 0, 1}}, {1});
  EXPECT_TRUE(backend.accepts(f));
  f.psdOrders = {2};
  EXPECT_FALSE(backend.accepts(f));
  EXPECT_THROW(backend.solve(f, Settings{}), std::invalid_argument);
}

// Each case spoils one field of a valid form with one row and two columns, so the exception can be
// traced to that argument.
TEST(SocpBackendTest, RejectsInconsistentFormsNamingTheArgument) {
  const StandardForm good =
      makeForm(Sense::Minimize, {{ConeKind::Quadratic, 2}}, {1, 0}, {{0, 1, 1}}, {1});
  struct Case {
    std::string name;
    StandardForm form;
    std::string argument;
  };
  std::vector<Case> cases(5, Case{"", good, ""});
  cases[0].name = "ShortObjective", cases[0].form.c = {1}, cases[0].argument = "form.c";
  // numRows keeps the 1 that makeForm took from the old b, and so disagrees with the empty one.
  cases[1].name = "ShortRhs", cases[1].form.b = {}, cases[1].argument = "form.b";
  // Row 1 here and column 2 in the next case are each one past the last valid index.
  cases[2].name = "RowOutOfRange", cases[2].form.A = {{1, 0, 1}}, cases[2].argument = "form.A";
  cases[3].name = "ColumnOutOfRange", cases[3].form.A = {{0, 2, 1}}, cases[3].argument = "form.A";
  cases[4].name = "TinyRotatedCone", cases[4].argument = "form.cones";
  // The added free column keeps the total at two, matching c, so the only thing wrong is a rotated
  // cone too small for its two heads.
  cases[4].form.cones = {{ConeKind::RotatedQuadratic, 1}, {ConeKind::Free, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocpBackend backend;
    try {
      backend.solve(c.form, Settings{});
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      // rfind from position 0 is a prefix test: the message has to begin with the argument's name,
      // and the text after it is free.
      EXPECT_EQ(std::string(e.what()).rfind(c.argument, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace conic
