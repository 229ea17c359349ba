#include "sdp/BoundComputationExactSubgraph.h"

#include <cmath>
#include <exception>
#include <numeric>
#include <random>

#include "bnb/ErrorLine.h"
#include "bnb/Params.h"
#include "bnb/ProcessState.h"
#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Matrix.h"
#include "conic/Model.h"
#include "graph/Graph.h"

using conic::Domain;
using conic::Expr;
using conic::Matrix;

namespace {

// Symmetric 0/1 adjacency by local numbers; loops leave the diagonal 0.
std::vector<int> adjacencyMatrix(Graph* graph) {
  int n = graph->numVertices;
  std::vector<int> adjacency(std::size_t(n) * n, 0);
  std::vector<Edge> edges = graph->edges;
  for (const Edge& e : edges) {
    if (e.vertex1 == e.vertex2) continue;
    adjacency[std::size_t(e.vertex1 - 1) * n + (e.vertex2 - 1)] = 1;
    adjacency[std::size_t(e.vertex2 - 1) * n + (e.vertex1 - 1)] = 1;
  }
  return adjacency;
}

// The outer product of the incidence vector of `set` (positions 1..k).
std::shared_ptr<Matrix> stableSetMatrix(const std::vector<int>& set, int k) {
  std::vector<int> rows;
  std::vector<int> cols;
  for (int a : set)
    for (int b : set) {
      rows.push_back(a - 1);
      cols.push_back(b - 1);
    }
  return Matrix::sparse(k, k, rows, cols, std::vector<double>(rows.size(), 1.0));
}

}  // namespace

BoundComputationExactSubgraph::BoundComputationExactSubgraph() = default;

BoundComputationExactSubgraph::~BoundComputationExactSubgraph() = default;

std::vector<std::vector<int>> BoundComputationExactSubgraph::getStableSets(
    std::vector<int>& subgraph, int* adjacency, int n) {
  int k = static_cast<int>(subgraph.size());
  double limit = std::pow(2.0, k);
  std::vector<std::vector<int>> sets;
  std::vector<int> candidate;
  for (long long c = 0; c < limit; ++c) {
    candidate.clear();
    for (int j = 0; j < k; ++j)
      if ((c >> j) & 1) candidate.push_back(k - j);
    bool stable = true;
    for (std::size_t p = 0; p < candidate.size() && stable; ++p)
      for (std::size_t q = p + 1; q < candidate.size() && stable; ++q)
        stable = adjacency[std::size_t(subgraph[candidate[p] - 1] - 1) * n +
                           (subgraph[candidate[q] - 1] - 1)] != 1;
    if (stable) sets.push_back(candidate);
  }
  return sets;
}

void BoundComputationExactSubgraph::stateExactSubgraphConstraints(
    conic::Model& model, const std::shared_ptr<conic::Variable>& X, Graph* graph) {
  int n = graph->numVertices;
  std::vector<int> adjacency = adjacencyMatrix(graph);
  std::random_device device;
  std::mt19937 generator(device());
  std::vector<int> P(n);
  for (const auto& [k, count] : params.subgraphCounts) {
    if (k >= n) continue;
    std::iota(P.begin(), P.end(), 1);
    for (int draw = 0; draw < count; ++draw) {
      for (int i = 1; i < n; ++i)
        std::swap(P[i], P[std::uniform_int_distribution<int>(0, i)(generator)]);
      std::vector<int> I(P.begin(), P.begin() + k);
      std::vector<std::vector<int>> sets = getStableSets(I, adjacency.data(), n);
      int m = static_cast<int>(sets.size());
      auto lambda = model.variable(Domain::greaterThan(0.0, m));
      model.constraint(Expr::sum(lambda), Domain::equalsTo(1.0));
      std::vector<std::shared_ptr<conic::Expression>> combination{
          Expr::constTerm(Matrix::sparse(k, k))};
      for (int i = 0; i < m; ++i)
        combination.push_back(Expr::mul(lambda->index(i), stableSetMatrix(sets[i], k)));
      std::vector<int> rows;
      std::vector<int> cols;
      for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b) {
          rows.push_back(I[a]);
          cols.push_back(I[b]);
        }
      auto XI = X->pick(rows, cols)->reshape(k, k);
      model.constraint(Expr::add(Expr::add(combination), Expr::neg(XI)),
                       Domain::equalsTo(Matrix::sparse(k, k)));
    }
  }
}

int BoundComputationExactSubgraph::getUpperBound(Graph* graph, double& bound, int& branchVar,
                                                 int /*constantTerm*/) {
  vectorIsSet = false;
  int n = graph->numVertices;
  if (n == 0) {
    branchVar = 0;
    return 0;
  }
  conic::Model model("sdp");
  auto X = stateThetaModel(model, graph);
  stateExactSubgraphConstraints(model, X, graph);
  try {
    model.solve();
  } catch (const std::exception&) {
    ++counterBoundComputationFailed;
    writeErrorLine("Problem solving SDP");
    return -1;
  }
  return acceptSolution(model, X, n, bound, branchVar);
}
