#include "conic/socp/KktSolver.h"

#include <Eigen/OrderingMethods>
#include <algorithm>
#include <cmath>

namespace conic {

namespace {

using Kind = ConeProduct::Kind;
using InnerIterator = Eigen::SparseMatrix<double>::InnerIterator;

constexpr int kMinDenseEntries = 32;
constexpr double kFirstDelta = 1e-9;
constexpr double kLastDelta = 1e-5;
constexpr int kRefinementSteps = 6;

int automaticThreshold(int numRows) {
  return std::max(kMinDenseEntries, static_cast<int>(10.0 * std::sqrt(numRows)));
}

}  // namespace

KktSolver::KktSolver(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones,
                     int denseThreshold)
    : A_(A), numRows_(A.rows()), numCols_(A.cols()), normalHinv_(Eigen::VectorXd::Zero(A.cols())) {
  classifyColumns(cones, denseThreshold < 0 ? automaticThreshold(numRows_) : denseThreshold);
  buildMatrix();
  ldlt_.analyzePattern(matrix_);
  regularization_.resize(matrix_.rows());
}

void KktSolver::classifyColumns(const ConeProduct& cones, int denseThreshold) {
  for (std::size_t k = 0; k < cones.blocks().size(); ++k) {
    const ConeProduct::Block& block = cones.blocks()[k];
    if (block.kind == Kind::SecondOrder) {
      secondOrder_.push_back(
          {static_cast<int>(k), static_cast<int>(augmented_.size()), block.size});
    }
    for (int col = block.offset; col < block.offset + block.size; ++col) {
      const bool dense = A_.col(col).nonZeros() > denseThreshold;
      if (block.kind == Kind::SecondOrder) {
        augmented_.push_back(col);
        augmentedKind_.push_back(NodeKind::SecondOrder);
      } else if (block.kind == Kind::Free || dense) {
        augmented_.push_back(col);
        augmentedKind_.push_back(dense ? NodeKind::Dense : NodeKind::Free);
        numDense_ += dense ? 1 : 0;
      } else {
        normal_.push_back(col);
      }
    }
  }
}

// Visits every entry of the matrix that changes with the scaling, in one
// fixed order: the blocks H of second-order cones (visit(a, b, block, i, j))
// and the entry pairs of normal columns (visit(a, b, -1, column, factor) with
// the product of the two coefficients as factor).
template <typename Visit>
void KktSolver::forEachEntry(Visit visit) const {
  for (std::size_t k = 0; k < secondOrder_.size(); ++k) {
    const SecondOrderBlock& block = secondOrder_[k];
    for (int i = 0; i < block.size; ++i) {
      for (int j = i; j < block.size; ++j) {
        visit(block.firstNode + i, block.firstNode + j, static_cast<int>(k), i, j, 0.0);
      }
    }
  }
  for (int col : normal_) {
    for (InnerIterator a(A_, col); a; ++a) {
      for (InnerIterator b = a; b; ++b) {
        visit(rowNode(a.row()), rowNode(b.row()), -1, col, 0, a.value() * b.value());
      }
    }
  }
}

std::vector<int> KktSolver::eliminationOrder(
    const std::vector<std::vector<int>>& neighbours) const {
  const int numNodes = static_cast<int>(neighbours.size());
  const int numAugmented = static_cast<int>(augmented_.size());
  std::vector<int> dense, empty, sparse(numNodes, -1), sparseNodes;
  for (int node = 0; node < numNodes; ++node) {
    if (node < numAugmented && augmentedKind_[node] == NodeKind::Dense) {
      dense.push_back(node);
    } else if (node >= numAugmented && neighbours[node].empty()) {
      empty.push_back(node);
    } else {
      sparse[node] = static_cast<int>(sparseNodes.size());
      sparseNodes.push_back(node);
    }
  }
  std::vector<Eigen::Triplet<double>> pattern;
  for (int node : sparseNodes) {
    pattern.emplace_back(sparse[node], sparse[node], 1.0);
    for (int other : neighbours[node]) pattern.emplace_back(sparse[other], sparse[node], 1.0);
  }
  const int numSparse = static_cast<int>(sparseNodes.size());
  Eigen::SparseMatrix<double> symmetric(numSparse, numSparse);
  symmetric.setFromTriplets(pattern.begin(), pattern.end());
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> amd;
  Eigen::AMDOrdering<int>()(symmetric, amd);
  std::vector<int> order;
  order.reserve(numNodes);
  for (int k = 0; k < numSparse; ++k) order.push_back(sparseNodes[amd.indices()[k]]);
  order.insert(order.end(), dense.begin(), dense.end());
  order.insert(order.end(), empty.begin(), empty.end());
  return order;
}

void KktSolver::buildMatrix() {
  const int numAugmented = static_cast<int>(augmented_.size());
  const int numNodes = numAugmented + numRows_;
  auto forEachConstant = [&](auto visit) {
    for (int a = 0; a < numAugmented; ++a) {
      for (InnerIterator it(A_, augmented_[a]); it; ++it) visit(a, rowNode(it.row()), it.value());
    }
  };
  // Off-diagonal structure of the sparse part, for the ordering.
  std::vector<std::vector<int>> neighbours(numNodes);
  auto link = [&](int a, int b) {
    const bool dense = (a < numAugmented && augmentedKind_[a] == NodeKind::Dense) ||
                       (b < numAugmented && augmentedKind_[b] == NodeKind::Dense);
    if (a == b || dense) return;
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  };
  forEachConstant([&](int a, int b, double) { link(a, b); });
  forEachEntry([&](int a, int b, int, int, int, double) { link(a, b); });
  for (std::vector<int>& list : neighbours) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  const std::vector<int> order = eliminationOrder(neighbours);
  newIndex_.assign(numNodes, 0);
  for (int k = 0; k < numNodes; ++k) newIndex_[order[k]] = k;

  std::vector<Eigen::Triplet<double>> structure;
  auto add = [&](int a, int b) {
    const int i = newIndex_[a];
    const int j = newIndex_[b];
    structure.emplace_back(std::max(i, j), std::min(i, j), 0.0);
  };
  for (int node = 0; node < numNodes; ++node) add(node, node);
  forEachConstant([&](int a, int b, double) { add(a, b); });
  forEachEntry([&](int a, int b, int, int, int, double) { add(a, b); });
  matrix_.resize(numNodes, numNodes);
  matrix_.setFromTriplets(structure.begin(), structure.end());
  matrix_.makeCompressed();

  diagonal_.resize(numNodes);
  for (int node = 0; node < numNodes; ++node) diagonal_[node] = position(node, node);
  baseValues_.assign(matrix_.nonZeros(), 0.0);
  forEachConstant([&](int a, int b, double value) { baseValues_[position(a, b)] += value; });
  forEachEntry(
      [&](int a, int b, int, int, int, double) { pairPositions_.push_back(position(a, b)); });
}

int KktSolver::position(int nodeA, int nodeB) const {
  const int i = newIndex_[nodeA];
  const int j = newIndex_[nodeB];
  const int row = std::max(i, j);
  const int col = std::min(i, j);
  const int* begin = matrix_.innerIndexPtr() + matrix_.outerIndexPtr()[col];
  const int* end = matrix_.innerIndexPtr() + matrix_.outerIndexPtr()[col + 1];
  return static_cast<int>(std::lower_bound(begin, end, row) - matrix_.innerIndexPtr());
}

bool KktSolver::factor(const ConeProduct& cones) {
  for (int col : normal_) normalHinv_[col] = cones.nonNegativeHinv(col);
  for (double delta = kFirstDelta; delta <= kLastDelta; delta *= 100.0) {
    if (factorWith(cones, delta)) return true;
  }
  return false;
}

bool KktSolver::factorWith(const ConeProduct& cones, double delta) {
  double* values = matrix_.valuePtr();
  std::copy(baseValues_.begin(), baseValues_.end(), values);
  const int numAugmented = static_cast<int>(augmented_.size());
  for (int a = 0; a < numAugmented; ++a) {
    const int col = augmented_[a];
    double h = 0.0;
    if (augmentedKind_[a] == NodeKind::Dense) h = cones.nonNegativeH(col);
    if (augmentedKind_[a] == NodeKind::Free) h = cones.freeWeight();
    values[diagonal_[a]] = -(h + delta);
  }
  for (int r = 0; r < numRows_; ++r) values[diagonal_[rowNode(r)]] = delta;
  std::vector<Eigen::MatrixXd> h(secondOrder_.size());
  for (std::size_t k = 0; k < secondOrder_.size(); ++k) {
    h[k] = cones.secondOrderH(secondOrder_[k].cone);
  }
  const int* pair = pairPositions_.data();
  forEachEntry([&](int, int, int block, int i, int j, double product) {
    values[*pair++] += block >= 0 ? -h[block](i, j) : product * normalHinv_[i];
  });
  for (int node = 0; node < numAugmented + numRows_; ++node) {
    regularization_[newIndex_[node]] = node < numAugmented ? -delta : delta;
  }
  ldlt_.factorize(matrix_);
  if (ldlt_.info() != Eigen::Success) return false;
  const Eigen::VectorXd& d = ldlt_.vectorD();
  for (int node = 0; node < numAugmented + numRows_; ++node) {
    const double pivot = d[newIndex_[node]];
    const bool expected = node < numAugmented ? pivot < 0.0 : pivot > 0.0;
    if (!expected || !std::isfinite(pivot)) return false;
  }
  return true;
}

Eigen::VectorXd KktSolver::applyHinv(const Eigen::VectorXd& v) const {
  Eigen::VectorXd out = Eigen::VectorXd::Zero(numCols_);
  for (int col : normal_) out[col] = normalHinv_[col] * v[col];
  return out;
}

void KktSolver::solve(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2, Eigen::VectorXd& dx,
                      Eigen::VectorXd& dy) const {
  const int numAugmented = static_cast<int>(augmented_.size());
  const Eigen::VectorXd rowRhs = r2 + A_ * applyHinv(r1);
  Eigen::VectorXd rhs(numAugmented + numRows_);
  for (int a = 0; a < numAugmented; ++a) rhs[newIndex_[a]] = r1[augmented_[a]];
  for (int r = 0; r < numRows_; ++r) rhs[newIndex_[rowNode(r)]] = rowRhs[r];
  const Eigen::VectorXd sol = refinedSolve(rhs);
  dy.resize(numRows_);
  for (int r = 0; r < numRows_; ++r) dy[r] = sol[newIndex_[rowNode(r)]];
  dx = applyHinv(A_.transpose() * dy - r1);
  for (int a = 0; a < numAugmented; ++a) dx[augmented_[a]] = sol[newIndex_[a]];
}

// Solves the unregularised reduced system with the regularised factor.
Eigen::VectorXd KktSolver::refinedSolve(const Eigen::VectorXd& rhs) const {
  auto residualOf = [&](const Eigen::VectorXd& v) -> Eigen::VectorXd {
    return rhs - (matrix_.selfadjointView<Eigen::Lower>() * v - regularization_.cwiseProduct(v));
  };
  Eigen::VectorXd sol = ldlt_.solve(rhs);
  Eigen::VectorXd residual = residualOf(sol);
  double norm = residual.lpNorm<Eigen::Infinity>();
  const double target = 1e-13 * (1.0 + rhs.lpNorm<Eigen::Infinity>());
  for (int step = 0; step < kRefinementSteps && norm > target; ++step) {
    const Eigen::VectorXd next = sol + ldlt_.solve(residual);
    Eigen::VectorXd nextResidual = residualOf(next);
    const double nextNorm = nextResidual.lpNorm<Eigen::Infinity>();
    if (!(nextNorm < norm)) break;
    sol = next;
    residual.swap(nextResidual);
    norm = nextNorm;
  }
  return sol;
}

}  // namespace conic
