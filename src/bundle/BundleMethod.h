#pragma once

#include <vector>

#include "bundle/BundleMasterProblem.h"
#include "bundle/BundleRunStats.h"
#include "bundle/BundleStopRule.h"
#include "sdp/ExactSubgraphOracle.h"

// Proximal bundle method minimising the Lagrangian dual f(y) = h(y) + E(y) of
// the exact subgraph constraints: h from the semidefinite oracle, E explicit.
class BundleMethod {
 public:
  BundleMethod();
  virtual ~BundleMethod();

  // Returns 0 with the smallest proven bound of the run in `bound` (the
  // certified value of f at one of the evaluated points, never below the
  // stability number), the final centre, its subgradient and the aggregated
  // primal matrix; -1 on a failure of the oracle or the master or a start
  // point without a certified bound (outputs untouched). The run ends as `stopRule` says, at the
  // latest after params.bundleMaxIterations master solves. What the run did (why it stopped,
  // iterations, time shares, per-iteration trace) goes to `stats`, which is reset first, whatever
  // the outcome.
  static int minimizeLagrangianDual(ExactSubgraphOracle oracle, BundleMasterProblem master,
                                    std::vector<double>& startPoint, double u,
                                    const BundleStopRule& stopRule, double& bound,
                                    std::vector<double>& finalCenter,
                                    std::vector<double>& centerSubgradient,
                                    std::vector<double>& aggregatePrimal, BundleRunStats& stats);
};
