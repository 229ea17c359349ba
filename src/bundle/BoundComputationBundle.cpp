#include "bundle/BoundComputationBundle.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <stdexcept>
#include <utility>

#include "bnb/Params.h"
#include "bnb/ProcessState.h"
#include "bundle/bdl_dgr.h"
#include "bundle/bdl_master_dual_soc_rotated.h"
#include "graph/Graph.h"
#include "sdp/Oracle_SS.h"

namespace {

// n x n, row-major, symmetric; loops are left out, so the diagonal stays 0.
std::vector<int> adjacencyOf(const Graph& graph) {
  const int n = graph.numVertices;
  std::vector<int> table(static_cast<size_t>(n) * n, 0);
  for (const Edge& e : graph.edges) {
    if (e.vertex1 == e.vertex2) continue;
    table[(e.vertex1 - 1) * n + e.vertex2 - 1] = 1;
    table[(e.vertex2 - 1) * n + e.vertex1 - 1] = 1;
  }
  return table;
}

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

std::vector<std::vector<int>> BoundComputationBundle::drawSubgraphs(int n) {
  std::random_device device("default");
  std::mt19937 generator(device());
  std::vector<std::vector<int>> subgraphs;
  for (const auto& [k, count] : params.subgraphCounts) {
    if (k >= n) continue;
    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 1);
    for (int repetition = 0; repetition < count; ++repetition) {
      for (int i = 1; i < n; ++i) {
        std::uniform_int_distribution<int> position(0, i);
        std::swap(perm[i], perm[position(generator)]);
      }
      subgraphs.emplace_back(perm.begin(), perm.begin() + k);
    }
  }
  return subgraphs;
}

std::vector<std::shared_ptr<conic::Matrix>> BoundComputationBundle::getAllStableSetMatrices(
    std::vector<std::vector<int>>& stableSets, int k) {
  std::vector<std::shared_ptr<conic::Matrix>> matrices;
  for (const std::vector<int>& set : stableSets) {
    std::vector<int> rows, cols;
    std::vector<double> values;
    for (int a : set) {
      for (int c : set) {
        rows.push_back(a - 1);
        cols.push_back(c - 1);
        values.push_back(1.0);
      }
    }
    matrices.push_back(conic::Matrix::sparse(k, k, rows, cols, values));
  }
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

void BoundComputationBundle::getbAndyNeeded(int& b, std::vector<int>& yNeeded, int* adjacencyTable,
                                            std::vector<int>& subgraph, int n) {
  b = 0;
  const int k = static_cast<int>(subgraph.size());
  for (int a = 0; a < k; ++a) {
    for (int c = a; c < k; ++c) {
      if (adjacencyTable[(subgraph[a] - 1) * n + subgraph[c] - 1] == 1) {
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
                                          int constantTerm) {
  const int thetaStatus =
      BoundComputationTheta::getUpperBound(graph, upperBound, branchVar, constantTerm);
  if (thetaStatus != -1 &&
      static_cast<double>(g_lowerBound - constantTerm + 1) > upperBound + 1e-5) {
    return 0;
  }
  const int n = graph->numVertices;
  vectorIsSet = false;
  if (n == 0) {
    branchVar = 0;
    return 0;
  }
  std::vector<int> adjacencyTable = adjacencyOf(*graph);
  std::vector<std::vector<int>> subgraphList =
      subgraphChooser_ ? subgraphChooser_(graph) : drawSubgraphs(n);
  std::vector<int> tI, bI;
  std::vector<std::vector<int>> yNeeded;
  std::vector<std::vector<std::vector<int>>> DI;
  for (std::vector<int>& subgraph : subgraphList) {
    std::vector<std::vector<int>> stableSets = getStableSets(subgraph, adjacencyTable.data(), n);
    tI.push_back(static_cast<int>(stableSets.size()));
    const int k = static_cast<int>(subgraph.size());
    std::vector<std::shared_ptr<conic::Matrix>> matrices = getAllStableSetMatrices(stableSets, k);
    int b = 0;
    std::vector<int> flags;
    getbAndyNeeded(b, flags, adjacencyTable.data(), subgraph, n);
    bI.push_back(b);
    DI.push_back(getMatrixD(b, k, flags, matrices));
    yNeeded.push_back(std::move(flags));
  }

  Oracle_SS oracle(graph, subgraphList, tI, bI, yNeeded, DI);
  bdl_master_dual_soc_rotated master(tI, bI, DI);
  double bound = static_cast<double>(n);
  if (subgraphList.empty()) {
    branchVar = rand() % n + 1;
    upperBound = static_cast<double>(n);
    return 0;
  }
  const int sumB = std::accumulate(bI.begin(), bI.end(), 0);
  std::vector<double> startPoint(sumB, 0.0);
  const double u = initialWeight(sumB, n, graph->numEdges);
  std::vector<double> finalCenter, centerSubgradient, aggregatePrimal;
  if (bdl_dgr::bundle_for_exact_subgraph_constraints(
          oracle, master, startPoint, u, "SS", static_cast<double>(g_lowerBound - constantTerm),
          bound, finalCenter, centerSubgradient, aggregatePrimal) == -1) {
    return -1;
  }
  setVector(aggregatePrimal, n);
  setBranchVar(branchVar, n);
  upperBound = bound;
  return 0;
}
