// The theta model in the trace form the first-order engine solves: which
// forms have its shape, and that a point of the trace form maps back to a
// feasible point of the theta model that is no worse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Matrix.h"
#include "conic/Model.h"
#include "conic/firstorder/TraceFormTheta.h"
#include "conic/spectral/SymmetricSpectrum.h"
#include "sdp/BoundComputationTheta.h"
#include "sdp/ThetaModel.h"
#include "support/Fixtures.h"

namespace {

class ThetaForm : public BoundComputationTheta {
 public:
  // The standard form of the theta model of `graph`, changed by `change`.
  template <typename Change>
  conic::StandardForm of(Graph graph, Change change) {
    conic::Model model;
    auto X = stateThetaModel(model, &graph);
    boundThetaModelSize(model, graph.numVertices, 0);
    change(model, X, graph.numVertices);
    bool feasible = true;
    conic::StandardForm form = model.standardForm(feasible);
    EXPECT_TRUE(feasible);
    return form;
  }
};

TEST(TraceFormThetaTest, RecognisesOnlyTheThetaObjectiveOverTheThetaRows) {
  using Change = void (*)(conic::Model&, const std::shared_ptr<conic::Variable>&, int);
  struct Case {
    std::string name;
    Change change;
    bool applies;
  };
  const std::vector<Case> cases = {
      {"theta", [](conic::Model&, const std::shared_ptr<conic::Variable>&, int) {}, true},
      {"a further row",
       [](conic::Model& m, const std::shared_ptr<conic::Variable>& X, int) {
         m.constraint(X->index(1, 1), conic::Domain::equalsTo(0.5));
       },
       false},
      {"the oracle's cost",
       [](conic::Model& m, const std::shared_ptr<conic::Variable>& X, int n) {
         auto cost = conic::Matrix::sparse(n + 1, n + 1, {1, 2, 1, 2}, {1, 2, 2, 1},
                                           {1.0, 1.0, 0.25, 0.25});
         m.objective(conic::ObjectiveSense::Maximize, conic::Expr::dot(cost, X));
       },
       false},
      {"unequal weights",
       [](conic::Model& m, const std::shared_ptr<conic::Variable>& X, int n) {
         std::vector<int> d;
         std::vector<double> w;
         for (int v = 1; v <= n; ++v) d.push_back(v), w.push_back(v == 1 ? 2.0 : 1.0);
         m.objective(conic::ObjectiveSense::Maximize,
                     conic::Expr::dot(conic::Matrix::sparse(n + 1, n + 1, d, d, w), X));
       },
       false},
      {"minimised",
       [](conic::Model& m, const std::shared_ptr<conic::Variable>& X, int n) {
         m.objective(conic::ObjectiveSense::Minimize, conic::Expr::dot(thetaCostMatrix(n), X));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThetaForm theta;
    conic::StandardForm form = theta.of(fixtures::cycle(5), c.change);
    conic::TraceFormTheta trace(form);
    EXPECT_EQ(trace.applies(), c.applies);
    if (!trace.applies()) continue;
    EXPECT_EQ(trace.traceForm().psdOrders, std::vector<int>{5});
    EXPECT_EQ(trace.traceForm().numRows, 1 + 5);  // the trace and one row per edge
  }
}

// Half and half of two stable sets of C7 ({1, 3, 5} and {2, 4, 6}) as a point
// of the trace form, value 3: its homogenised reading satisfies every row
// of the theta model, is psd and has objective at least 3.
TEST(TraceFormThetaTest, MapsAFeasiblePointToAFeasibleThetaPointNoWorse) {
  const int n = 7;
  ThetaForm theta;
  conic::StandardForm form = theta.of(
      fixtures::cycle(n), [](conic::Model&, const std::shared_ptr<conic::Variable>&, int) {});
  conic::TraceFormTheta trace(form);
  ASSERT_TRUE(trace.applies());
  std::vector<double> P(n * n, 0.0);
  for (const std::vector<int>& set : {std::vector<int>{0, 2, 4}, std::vector<int>{1, 3, 5}})
    for (int u : set)
      for (int v : set) P[u * n + v] += 0.5 / set.size();
  conic::Solution solution;
  solution.X = {P};
  conic::Solution mapped = trace.homogenised(solution);
  ASSERT_EQ(mapped.X.size(), 1u);
  const std::vector<double>& X = mapped.X[0];
  ASSERT_EQ(X.size(), std::size_t(n + 1) * (n + 1));
  std::vector<double> rows(form.numRows, 0.0);
  for (const conic::PsdTriplet& t : form.psdA)
    rows[t.row] += (t.i == t.j ? 1.0 : 2.0) * t.value * X[t.i * (n + 1) + t.j];
  for (int r = 0; r < form.numRows; ++r) EXPECT_NEAR(rows[r], form.b[r], 1e-12) << "row " << r;
  conic::SymmetricSpectrum spectrum(n + 1);
  double smallest = 0.0;
  ASSERT_TRUE(spectrum.smallestEigenvalue(X, smallest));
  EXPECT_GE(smallest, -1e-12);
  EXPECT_GE(mapped.primalObjective, 3.0 - 1e-12);
}

}  // namespace
