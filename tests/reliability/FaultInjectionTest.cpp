// The conic layer's fault seam, and what the bound code makes of each fault:
// failures and exceptions leave the bound untouched and are counted, a
// near-optimal solve still gives the real bound and is counted apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bnb/Params.h"
#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Model.h"
#include "reliability/FaultInjectingBackend.h"
#include "run/ProcessState.h"
#include "sdp/BoundComputationExactSubgraph.h"
#include "support/Fixtures.h"

namespace {

using conic::testing::FaultShares;
using conic::testing::InjectedFault;

// Takes `count` faults straight from the seam, with no solve behind them. Each call seeds a new
// generator, so two calls with equal arguments start from the same point, and the injection is
// taken out again before returning.
std::vector<InjectedFault> draws(const FaultShares& shares, unsigned seed, int count) {
  conic::testing::injectFaults(shares, seed);
  std::vector<InjectedFault> faults;
  for (int i = 0; i < count; ++i) {
    faults.push_back(conic::testing::nextInjectedFault());
  }
  conic::testing::stopInjectingFaults();
  return faults;
}

int countOf(const std::vector<InjectedFault>& faults, InjectedFault fault) {
  return static_cast<int>(std::count(faults.begin(), faults.end(), fault));
}

TEST(FaultSeam, SharesAndSeedFixTheSequence) {
  // Three shares of 0.25 leave the last quarter of the draws to None, so each of the four outcomes
  // is expected about 100 times in 400. The bounds 60 and 140 lie more than four standard
  // deviations (about 8.7) away.
  const FaultShares shares{0.25, 0.25, 0.25};
  const std::vector<InjectedFault> first = draws(shares, 7, 400);
  EXPECT_EQ(draws(shares, 7, 400), first);
  EXPECT_NE(draws(shares, 8, 400), first);
  for (InjectedFault fault : {InjectedFault::None, InjectedFault::Failure,
                              InjectedFault::NearOptimal, InjectedFault::Throw}) {
    EXPECT_GT(countOf(first, fault), 60);
    EXPECT_LT(countOf(first, fault), 140);
  }
  // The draw lies in [0, 1), hence below a failure share of 1.0 every time.
  EXPECT_EQ(countOf(draws({1.0, 0.0, 0.0}, 3, 100), InjectedFault::Failure), 100);
  EXPECT_EQ(conic::testing::nextInjectedFault(), InjectedFault::None);
}

TEST(FaultSeam, SharesOutsideTheUnitIntervalAreRefused) {
  // The third entry has legal shares, but 0.5 + 0.3 + 0.3 = 1.1 exceeds 1.
  for (const FaultShares& shares :
       {FaultShares{-0.1, 0.0, 0.0}, FaultShares{0.0, 1.5, 0.0}, FaultShares{0.5, 0.3, 0.3}}) {
    EXPECT_THROW(conic::testing::injectFaults(shares, 1), std::invalid_argument);
  }
  // The shares are checked before anything is stored, so a refused call leaves no injection
  // behind.
  EXPECT_EQ(conic::testing::nextInjectedFault(), InjectedFault::None);
}

// A solve through the model: the test backend answers a failure itself and
// hands every other solve on to the regular backends, and the name reported
// is that of whoever answered.
TEST(FaultSeam, ModelSolvesGoThroughTheTestBackendInFront) {
  struct SolveCase {
    std::string name;
    FaultShares shares;
    conic::SolutionStatus status;
    std::string backend;
  };
  // Shares of 1 and 0 decide the outcome whatever is drawn, so the seed does not matter here. A
  // near-optimal solve still reports CSDP, because the test backend only changes the status of the
  // answer it was handed.
  const std::vector<SolveCase> cases = {
      {"failure", {1.0, 0.0, 0.0}, conic::SolutionStatus::NumericalError, "injected"},
      {"near-optimal", {0.0, 1.0, 0.0}, conic::SolutionStatus::NearOptimal, "CSDP"},
      {"no fault drawn", {0.0, 0.0, 0.0}, conic::SolutionStatus::Optimal, "CSDP"},
  };
  // min x0 + x1 s.t. x0 + x1 >= 1, x >= 0.
  const auto solveSmallProgram = [](conic::Model& model) {
    auto x = model.variable(conic::Domain::greaterThan(0.0, 2));
    model.objective(conic::ObjectiveSense::Minimize, conic::Expr::sum(x));
    model.constraint(conic::Expr::sum(x), conic::Domain::greaterThan(1.0));
    model.solve();
  };
  for (const SolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    conic::Model model;
    conic::testing::injectFaults(c.shares, 1);
    solveSmallProgram(model);
    conic::testing::stopInjectingFaults();
    EXPECT_EQ(model.getPrimalSolutionStatus(), c.status);
    EXPECT_EQ(std::string(model.getBackendName()), c.backend);
  }
  // A failure share of 1.0 would spoil this solve if the test backend were still in front; Optimal
  // from CSDP shows that it was removed.
  conic::Model afterwards;
  conic::testing::injectFaults({1.0, 0.0, 0.0}, 1);
  conic::testing::stopInjectingFaults();
  solveSmallProgram(afterwards);
  EXPECT_EQ(afterwards.getPrimalSolutionStatus(), conic::SolutionStatus::Optimal);
  EXPECT_EQ(std::string(afterwards.getBackendName()), "CSDP");
}

// One bound computation under one kind of fault, with the result, the counter changes and the
// error output it must lead to.
struct BoundCase {
  std::string name;
  bool exactSubgraph;
  FaultShares shares;
  BoundStatus status;  // of getUpperBound
  bool solvedBound;    // the bound was computed, else none is returned
  int failedCounted;   // added to counterBoundComputationFailed
  int nearOptimalCounted;
  std::string message;  // on standard error
};

TEST(FaultSeam, BoundsFallBackOnEveryInjectedFault) {
  read_params();
  // Set after read_params, so that reading the parameters cannot replace it.
  params.subgraphCounts = {{3, 2}};
  // The theta number of the 5-cycle is known exactly, about 2.236, while its largest stable set
  // has 2 vertices.
  const double thetaOfC5 = std::sqrt(5.0);
  // The plain theta bound has no exception row, because it passes the exception on instead of
  // returning a result; the last test covers that.
  const std::vector<BoundCase> cases = {
      {"theta, failed solve", false, {1.0, 0.0, 0.0}, BoundStatus::Failed, false, 1, 0, ""},
      {"theta, near-optimal solve", false, {0.0, 1.0, 0.0}, BoundStatus::Proven, true, 0, 1, ""},
      {"exact subgraph, failed solve", true, {1.0, 0.0, 0.0}, BoundStatus::Failed, false, 1, 0, ""},
      {"exact subgraph, near-optimal solve",
       true,
       {0.0, 1.0, 0.0},
       BoundStatus::Proven,
       true,
       0,
       1,
       ""},
      {"exact subgraph, solver exception",
       true,
       {0.0, 0.0, 1.0},
       BoundStatus::Failed,
       false,
       1,
       0,
       "Problem solving SDP\n"},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    Graph graph = fixtures::cycle(5);
    // A new object for every row, so vectorIsSet cannot carry over from an earlier one. The base
    // pointer serves both kinds of bound.
    std::unique_ptr<BoundComputationTheta> bound =
        c.exactSubgraph ? std::make_unique<BoundComputationExactSubgraph>()
                        : std::make_unique<BoundComputationTheta>();
    // The counters belong to the process and keep growing from row to row: three rows here add a
    // failure each, so only the difference across one call can be compared with the row.
    const int failedBefore = counterBoundComputationFailed;
    const int nearOptimalBefore = counterSolutionNearOptimal;
    conic::testing::injectFaults(c.shares, 1);
    // The capture encloses just the bound computation and ends before the checks, so err holds
    // what that call wrote and nothing from the test itself.
    testing::internal::CaptureStderr();
    const NodeBound result = bound->getUpperBound(&graph, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    conic::testing::stopInjectingFaults();
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(counterBoundComputationFailed - failedBefore, c.failedCounted);
    EXPECT_EQ(counterSolutionNearOptimal - nearOptimalBefore, c.nearOptimalCounted);
    EXPECT_EQ(bound->vectorIsSet, c.solvedBound);
    if (c.solvedBound) {
      // The real bound: theta of C5, or for the exact subgraph bound a value
      // between theta and the stability number 2.
      EXPECT_LE(result.bound, thetaOfC5 + 1e-5);
      // The exact subgraph bound may be tighter than theta, so its lower limit is the stability
      // number; plain theta must hit 2.236 from both sides. The 1e-5 allows for the solver's
      // numerical error.
      EXPECT_GE(result.bound, c.exactSubgraph ? 2.0 - 1e-5 : thetaOfC5 - 1e-5);
      EXPECT_GE(result.branchVertex, 1);
      EXPECT_LE(result.branchVertex, 5);
    } else {
      // No number a careless caller could prune with.
      EXPECT_EQ(result.bound, std::numeric_limits<double>::infinity());
      // Vertices count from 1 here, so 0 cannot be mistaken for a vertex to branch on.
      EXPECT_EQ(result.branchVertex, 0);
    }
  }
}

// Unlike the exact subgraph bound, which turns the same exception into a Failed result and a
// message, plain theta does not catch it, so its callers must be ready for it.
TEST(FaultSeam, ThetaLetsASolverExceptionPassToItsCaller) {
  Graph graph = fixtures::cycle(5);
  BoundComputationTheta theta;
  conic::testing::injectFaults({0.0, 0.0, 1.0}, 1);
  EXPECT_THROW(theta.getUpperBound(&graph, 0), std::runtime_error);
  conic::testing::stopInjectingFaults();
  // The exception leaves before any solution exists, so the object must not claim to hold a
  // vector.
  EXPECT_FALSE(theta.vectorIsSet);
}

}  // namespace
