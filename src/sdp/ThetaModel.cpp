/*
 * Builds the constraints and cost of the theta model and declares how large its points can be. The
 * constraint matrices depend on the graph alone, so a caller can make them once and state them in
 * many models; the objective is set separately.
 */
#include "sdp/ThetaModel.h"

#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Matrix.h"
#include "conic/Model.h"
#include "graph/Graph.h"

using conic::Domain;
using conic::Expr;
using conic::Matrix;

std::vector<std::shared_ptr<Matrix>> thetaConstraintMatrices(const Graph& graph) {
  const int n = graph.numVertices;
  std::vector<std::shared_ptr<Matrix>> matrices;
  // Gives X(v, v) - X(0, v); the two halves add up because X is symmetric.
  for (int v = 1; v <= n; ++v)
    matrices.push_back(Matrix::sparse(n + 1, n + 1, {0, v, v}, {v, 0, v}, {-0.5, -0.5, 1.0}));
  for (const Edge& e : graph.edges) {
    if (e.vertex1 == e.vertex2) continue;
    matrices.push_back(
        Matrix::sparse(n + 1, n + 1, {e.vertex1, e.vertex2}, {e.vertex2, e.vertex1}, {0.5, 0.5}));
  }
  return matrices;
}

std::shared_ptr<conic::Variable> stateThetaConstraints(
    conic::Model& model, int n, const std::vector<std::shared_ptr<Matrix>>& constraints) {
  auto X = model.variable(Domain::inPSDCone(n + 1));
  model.constraint(X->index(0, 0), Domain::equalsTo(1.0));
  for (const auto& A : constraints) model.constraint(Expr::dot(A, X), Domain::equalsTo(0.0));
  return X;
}

std::shared_ptr<Matrix> thetaCostMatrix(int n) {
  // Position 0 is left out, so the fixed X(0, 0) = 1 adds nothing to the objective.
  std::vector<int> diagonal(n);
  for (int v = 1; v <= n; ++v) diagonal[v - 1] = v;
  return Matrix::sparse(n + 1, n + 1, diagonal, diagonal, std::vector<double>(n, 1.0));
}

void boundThetaModelSize(conic::Model& model, int n, int simplexBlocks) {
  // X(0, 0) = 1 and X(v, v) = X(0, v) give 0 <= X(v, v) <= 1 (a 2 x 2 minor).
  model.boundSize(n + 1.0 + simplexBlocks);
  // Holds only under thetaCostMatrix, where the objective is the trace without X(0, 0). With n = 5
  // and two blocks the sizes are 8 and 3 + the objective.
  model.boundSize(1.0 + simplexBlocks, 1.0);
}
