#include "bundle/BundleMasterProblem.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <stdexcept>
#include <string>

#include "bundle/MasterQpFirstOrder.h"
#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Model.h"
#include "run/ErrorLine.h"
#include "run/ProcessState.h"

namespace {

struct Triplets {
  std::vector<int> rows;
  std::vector<int> cols;
  std::vector<double> values;
  void add(int row, int col, double value) {
    rows.push_back(row);
    cols.push_back(col);
    values.push_back(value);
  }
};

void requireSize(size_t actual, size_t expected, const char* argument) {
  if (actual != expected) {
    throw std::invalid_argument(std::string(argument) + ": expected " + std::to_string(expected) +
                                " entries, got " + std::to_string(actual));
  }
}

}  // namespace

BundleMasterProblem::BundleMasterProblem(std::vector<int>& tI, std::vector<int>& bI,
                                         std::vector<std::vector<std::vector<int>>>& DI)
    : bI(bI), tI(tI), DI(DI) {
  if (tI.size() != bI.size()) writeErrorLine("error: dimension of bI and tI not equal!");
  if (tI.size() != DI.size()) writeErrorLine("error: dimension of DI and tI not equal!");
  numSubgraphs = static_cast<int>(tI.size());
  sumB = std::accumulate(bI.begin(), bI.end(), 0);
  sumT = std::accumulate(tI.begin(), tI.end(), 0);

  const int p = numSubgraphs;
  Triplets a;
  std::vector<double> right(1, 1.0);
  int columns = 0;
  // Inconsistent lists leave the system of a master without subgraphs; no
  // call ever solves it.
  if (listsConsistent()) {
    right.assign(sumB + 2 * p + 1, 0.0);
    for (int K = 0; K <= p; ++K) right[K] = 1.0;
    for (int K = 0; K < p; ++K) right[p + 1 + K] = 0.5;
    columns = sumT + 2 * p + sumB;
    int lambdaColumn = 0;
    int blockColumn = sumT;
    int off = 0;
    for (int K = 0; K < p; ++K) {
      for (int s = 0; s < tI[K]; ++s, ++lambdaColumn) {
        a.add(1 + K, lambdaColumn, 1.0);
        for (int e = 0; e < bI[K]; ++e) {
          a.add(2 * p + 1 + off + e, lambdaColumn, static_cast<double>(DI[K][s][e]));
        }
      }
      a.add(p + 1 + K, blockColumn, 1.0);
      for (int e = 0; e < bI[K]; ++e) a.add(2 * p + 1 + off + e, blockColumn + 2 + e, -1.0);
      blockColumn += bI[K] + 2;
      off += bI[K];
    }
  }
  A = conic::Matrix::sparse(static_cast<int>(right.size()), columns, a.rows, a.cols, a.values);
  rhs = std::make_shared<const std::vector<double>>(std::move(right));
}

BundleMasterProblem::~BundleMasterProblem() = default;

bool BundleMasterProblem::listsConsistent() const {
  if (tI.size() != bI.size() || tI.size() != DI.size()) return false;
  for (size_t K = 0; K < tI.size(); ++K) {
    if (tI[K] < 0 || bI[K] < 0 || DI[K].size() != static_cast<size_t>(tI[K])) return false;
    for (const std::vector<int>& d : DI[K]) {
      if (d.size() != static_cast<size_t>(bI[K])) return false;
    }
  }
  return true;
}

std::shared_ptr<conic::Matrix> BundleMasterProblem::bundleColumns(
    const std::vector<std::vector<double>>& subgradients) const {
  const int m = static_cast<int>(subgradients.size());
  const int p = numSubgraphs;
  Triplets columns;
  for (int j = 0; j < m; ++j) columns.add(0, j, 1.0);
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < sumB; ++i) columns.add(2 * p + 1 + i, j, subgradients[j][i]);
  }
  return conic::Matrix::sparse(sumB + 2 * p + 1, m, columns.rows, columns.cols, columns.values);
}

std::shared_ptr<conic::Matrix> BundleMasterProblem::objectiveRow(
    const std::vector<double>& center, const std::vector<double>& linearizationErrors,
    double t) const {
  const int m = static_cast<int>(linearizationErrors.size());
  const int p = numSubgraphs;
  Triplets cost;
  for (int j = 0; j < m; ++j) cost.add(0, j, linearizationErrors[j]);
  int column = m;
  int off = 0;
  for (int K = 0; K < p; ++K) {
    for (int s = 0; s < tI[K]; ++s, ++column) {
      double product = 0.0;
      for (int e = 0; e < bI[K]; ++e) product += DI[K][s][e] * center[off + e];
      cost.add(0, column, -product);
    }
    off += bI[K];
  }
  int block = m + sumT;
  for (int K = 0; K < p; ++K) {
    cost.add(0, block + 1, 0.5 * t);
    block += bI[K] + 2;
  }
  return conic::Matrix::sparse(1, m + sumT + 2 * p + sumB, cost.rows, cost.cols, cost.values);
}

std::vector<double> BundleMasterProblem::trialPoint(
    const std::vector<double>& center, const std::vector<std::vector<double>>& subgradients,
    const std::vector<double>& alpha, const std::vector<double>& lambda, double t) const {
  std::vector<double> g(sumB, 0.0);
  for (size_t j = 0; j < subgradients.size(); ++j) {
    for (int i = 0; i < sumB; ++i) g[i] += alpha[j] * subgradients[j][i];
  }
  std::vector<double> point;
  int lambdaOffset = 0;
  int off = 0;
  for (int K = 0; K < numSubgraphs; ++K) {
    for (int e = 0; e < bI[K]; ++e) {
      double dLambda = 0.0;
      for (int s = 0; s < tI[K]; ++s) dLambda += lambda[lambdaOffset + s] * DI[K][s][e];
      point.push_back(center[off + e] - t * (g[off + e] + dLambda));
    }
    lambdaOffset += tI[K];
    off += bI[K];
  }
  return point;
}

int BundleMasterProblem::get_new_trial_point(std::vector<double>& center,
                                             std::vector<std::vector<double>>& subgradients,
                                             std::vector<double>& linearizationErrors, double t,
                                             std::vector<double>& newPoint,
                                             std::vector<double>& alpha, double& solveSeconds,
                                             const std::vector<double>& alphaStart) {
  if (!listsConsistent()) {
    writeErrorLine("error: tI, bI and DI do not describe the same subgraphs; no trial point");
    return -1;
  }
  const int p = numSubgraphs;
  if (p == 0) {
    writeErrorLine("error: master problem without subgraphs; no trial point");
    return -1;
  }
  const int m = static_cast<int>(subgradients.size());
  if (m == 0) throw std::invalid_argument("subgradients: the bundle is empty");
  requireSize(center.size(), sumB, "center");
  requireSize(linearizationErrors.size(), m, "linearizationErrors");
  for (const std::vector<double>& g : subgradients) requireSize(g.size(), sumB, "subgradients");
  if (!(t > 0.0) || !std::isfinite(t)) throw std::invalid_argument("t: must be positive");

  const MasterSolver solver = settings.solver;
  const double tolerance = settings.tolerance;
  lastFirstOrderIterations = 0;
  const std::clock_t start = std::clock();
  // A run whose first-order solve once fell short stays with the
  // interior-point solver: its later problems are as hard, and each such
  // solve costs the whole budget before the fallback.
  const bool firstOrder = solver == MasterSolver::FirstOrder && firstOrderFallbacks == 0;
  const int status = firstOrder ? solveByFirstOrder(center, subgradients, linearizationErrors, t,
                                                    tolerance, alphaStart, newPoint, alpha)
                                : solveByInteriorPoint(center, subgradients, linearizationErrors, t,
                                                       tolerance, newPoint, alpha);
  solveSeconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  return status;
}

int BundleMasterProblem::solveByInteriorPoint(std::vector<double>& center,
                                              std::vector<std::vector<double>>& subgradients,
                                              std::vector<double>& linearizationErrors, double t,
                                              double tolerance, std::vector<double>& newPoint,
                                              std::vector<double>& alpha) {
  const int p = numSubgraphs;
  const int m = static_cast<int>(subgradients.size());
  const int size = m + sumT + 2 * p + sumB;
  conic::Model model;
  model.setSolverParam("intpntTolerance", tolerance);
  if (settings.trace) model.setSolverParam("trace", "on");
  auto x = model.variable(size);
  model.objective(conic::ObjectiveSense::Minimize,
                  conic::Expr::dot(objectiveRow(center, linearizationErrors, t), x));
  model.constraint(x->slice(0, m + sumT), conic::Domain::greaterThan(0.0));
  int block = m + sumT;
  for (int K = 0; K < p; ++K) {
    model.constraint(x->slice(block, block + bI[K] + 2), conic::Domain::inRotatedQCone());
    block += bI[K] + 2;
  }
  model.constraint(conic::Expr::add(conic::Expr::mul(bundleColumns(subgradients), x->slice(0, m)),
                                    conic::Expr::mul(A, x->slice(m, size))),
                   conic::Domain::equalsTo(*rhs));

  try {
    model.solve();
  } catch (const std::exception&) {
    writeErrorLine("the bundle master problem solve failed");
    return -1;
  }

  const conic::SolutionStatus status = model.getPrimalSolutionStatus();
  if (status == conic::SolutionStatus::NearOptimal) {
    ++counterSolutionNearOptimal;
  } else if (status != conic::SolutionStatus::Optimal) {
    ++counterBoundComputationFailed;
    writeErrorLine("Problem solution not optimal (Oracle)");
    return -1;
  }
  alpha = x->slice(0, m)->level();
  newPoint = trialPoint(center, subgradients, alpha, x->slice(m, m + sumT)->level(), t);
  return 0;
}

int BundleMasterProblem::solveByFirstOrder(std::vector<double>& center,
                                           std::vector<std::vector<double>>& subgradients,
                                           std::vector<double>& linearizationErrors, double t,
                                           double tolerance, const std::vector<double>& alphaStart,
                                           std::vector<double>& newPoint,
                                           std::vector<double>& alpha) {
  if (!firstOrder_) firstOrder_ = std::make_shared<const MasterQpFirstOrder>(tI, bI, DI);
  const bool warm = settings.warmStart;
  MasterQpFirstOrder::Result result = firstOrder_->solve(
      center, subgradients, linearizationErrors, t, tolerance, firstOrderIterationLimit,
      warm ? alphaStart : std::vector<double>{}, warm ? lambdaStart_ : std::vector<double>{});
  lastFirstOrderIterations = result.iterations;
  if (!result.converged) {
    // A solve that has not proven its accuracy is done again by the
    // interior-point solver rather than handed on.
    ++firstOrderFallbacks;
    return solveByInteriorPoint(center, subgradients, linearizationErrors, t, tolerance, newPoint,
                                alpha);
  }
  alpha = std::move(result.alpha);
  lambdaStart_ = std::move(result.lambda);
  newPoint.resize(sumB);
  for (int i = 0; i < sumB; ++i) newPoint[i] = center[i] - t * result.combination[i];
  return 0;
}
