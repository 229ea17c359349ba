#include "bundle/BoundComputationBundle.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "bnb/Params.h"
#include "bnb/ProcessState.h"
#include "bundle/BundleStopRule.h"
#include "bundle/bdl_dgr.h"
#include "bundle/bdl_master_dual_soc_rotated.h"
#include "graph/Adjacency.h"
#include "graph/Graph.h"
#include "sdp/ExactSubgraphModel.h"
#include "sdp/Oracle_SS.h"

namespace {

// Initial proximity weight, fitted to the problem size and the edge density.
double initialWeight(int sumB, int n, int numEdges) {
  const double density = 2.0 * numEdges / static_cast<double>(n * (n - 1));
  return 7.92 * static_cast<double>(sumB + 265) * (3.96 + std::exp(-static_cast<double>(10 * n))) *
         (0.04 + std::exp(-8.25 * density)) / (static_cast<double>(n) * n);
}

}  // namespace

BoundComputationBundle::BoundComputationBundle() = default;

BoundComputationBundle::~BoundComputationBundle() = default;

void BoundComputationBundle::setSubgraphChooser(SubgraphChooser chooser) {
  subgraphChooser_ = std::move(chooser);
}

const BundleRunStats& BoundComputationBundle::lastRunStats() const { return lastRunStats_; }

std::vector<std::vector<int>> BoundComputationBundle::drawSubgraphs(int n) {
  return ::drawSubgraphs(n, params.subgraphCounts);
}

std::vector<std::shared_ptr<conic::Matrix>> BoundComputationBundle::getAllStableSetMatrices(
    std::vector<std::vector<int>>& stableSets, int k) {
  std::vector<std::shared_ptr<conic::Matrix>> matrices;
  for (const std::vector<int>& set : stableSets) matrices.push_back(stableSetMatrix(set, k));
  return matrices;
}

std::vector<std::vector<int>> BoundComputationBundle::getMatrixD(
    int, int k, std::vector<int>& yNeeded, std::vector<std::shared_ptr<conic::Matrix>>& matrices) {
  std::vector<std::vector<int>> D;
  for (const auto& M : matrices) {
    std::vector<int> d;
    int pair = 0;
    for (int a = 0; a < k; ++a) {
      for (int c = a; c < k; ++c, ++pair) {
        if (a == c) {
          d.push_back(static_cast<int>(M->get(a, a)));
        } else if (yNeeded[pair] == 1) {
          d.push_back(static_cast<int>(2 * M->get(a, c)));
        }
      }
    }
    D.push_back(std::move(d));
  }
  return D;
}

void BoundComputationBundle::getbAndyNeeded(int& b, std::vector<int>& yNeeded, int* adjacency,
                                            std::vector<int>& subgraph, int n) {
  b = 0;
  const int k = static_cast<int>(subgraph.size());
  for (int a = 0; a < k; ++a) {
    for (int c = a; c < k; ++c) {
      if (adjacency[(subgraph[a] - 1) * n + subgraph[c] - 1] == 1) {
        yNeeded.push_back(0);
      } else {
        yNeeded.push_back(1);
        ++b;
      }
    }
  }
}

void BoundComputationBundle::setVector(std::vector<double> X, int n) {
  if (X.size() < static_cast<size_t>(n) * (n + 1) / 2) {
    throw std::invalid_argument("X: shorter than the packed lower triangle of order n");
  }
  solutionVector.clear();
  for (int i = 0; i < n; ++i) solutionVector.push_back(static_cast<float>(X[i * (i + 3) / 2]));
  vectorIsSet = true;
}

int BoundComputationBundle::getUpperBound(Graph* graph, double& upperBound, int& branchVar,
                                          int constantTerm, double pruneBelow) {
  lastRunStats_ = BundleRunStats{};
  const int n = graph->numVertices;
  vectorIsSet = false;
  if (n == 0) {
    branchVar = 0;
    return 0;
  }
  std::vector<std::vector<int>> subgraphList =
      subgraphChooser_ ? subgraphChooser_(graph) : drawSubgraphs(n);
  // Too small a graph for any subgraph: theta is all there is.
  if (subgraphList.empty()) {
    return BoundComputationTheta::getUpperBound(graph, upperBound, branchVar, constantTerm,
                                                pruneBelow);
  }
  std::vector<int> adjacency = adjacencyTable(*graph);
  std::vector<int> tI, bI;
  std::vector<std::vector<int>> yNeeded;
  std::vector<std::vector<std::vector<int>>> DI;
  for (std::vector<int>& subgraph : subgraphList) {
    std::vector<std::vector<int>> stableSets = getStableSets(subgraph, adjacency.data(), n);
    tI.push_back(static_cast<int>(stableSets.size()));
    const int k = static_cast<int>(subgraph.size());
    std::vector<std::shared_ptr<conic::Matrix>> matrices = getAllStableSetMatrices(stableSets, k);
    int b = 0;
    std::vector<int> flags;
    getbAndyNeeded(b, flags, adjacency.data(), subgraph, n);
    bI.push_back(b);
    DI.push_back(getMatrixD(b, k, flags, matrices));
    yNeeded.push_back(std::move(flags));
  }

  Oracle_SS oracle(graph, subgraphList, tI, bI, yNeeded, DI);
  bdl_master_dual_soc_rotated master(tI, bI, DI);
  double bound = static_cast<double>(n);
  const int sumB = std::accumulate(bI.begin(), bI.end(), 0);
  std::vector<double> startPoint(sumB, 0.0);
  const double u = initialWeight(sumB, n, graph->numEdges);
  std::vector<double> finalCenter, centerSubgradient, aggregatePrimal;
  if (bdl_dgr::bundle_for_exact_subgraph_constraints(
          oracle, master, startPoint, u, "SS", bundleStopRuleFor(pruneBelow), bound, finalCenter,
          centerSubgradient, aggregatePrimal, lastRunStats_) == -1) {
    return -1;
  }
  setVector(aggregatePrimal, n);
  setBranchVar(branchVar, n);
  upperBound = bound;
  return 0;
}
