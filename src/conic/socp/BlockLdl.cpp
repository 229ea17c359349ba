#include "conic/socp/BlockLdl.h"

#include <algorithm>
#include <cmath>

#include "conic/socp/DenseLdl.h"
#include "conic/socp/MatrixKernels.h"

namespace conic {

namespace {

using DenseMap = Eigen::Map<Eigen::MatrixXd>;
using ConstDenseMap = Eigen::Map<const Eigen::MatrixXd>;

}  // namespace

BlockLdl::BlockLdl(const KktPartition& layout, const KktPartition::Links& links)
    : layout_(layout),
      sparseFirst_(layout.sparseFirst()),
      sparseSize_(layout.sparseSize()),
      tailFirst_(layout.tailFirst()),
      tailSize_(layout.tailSize()) {
  std::size_t arenaSize = 0;
  for (const KktPartition::Component& c : layout_.components()) {
    arenaOffset_.push_back(arenaSize);
    arenaSize += static_cast<std::size_t>(c.size) * c.size;
  }
  arena_.assign(arenaSize, 0.0);
  coupling_.setZero(static_cast<int>(layout_.couplingPositions().size()), tailSize_);
  tail_.setZero(tailSize_, tailSize_);
  pivots_.resize(layout_.numNodes());
  if (sparseSize_ == 0) return;
  std::vector<Eigen::Triplet<double>> pattern;
  auto add = [&](int a, int b) {
    const int i = std::max(layout_.position(a), layout_.position(b)) - sparseFirst_;
    const int j = std::min(layout_.position(a), layout_.position(b)) - sparseFirst_;
    if (j >= 0 && i < sparseSize_) pattern.emplace_back(i, j, 0.0);
  };
  for (int node = 0; node < layout_.numNodes(); ++node) add(node, node);
  for (const auto& [a, b] : links) add(a, b);
  sparse_.resize(sparseSize_, sparseSize_);
  sparse_.setFromTriplets(pattern.begin(), pattern.end());
  sparse_.makeCompressed();
  sparseLdlt_.analyzePattern(sparse_);
}

double* BlockLdl::slot(int first, int second) {
  const int i = std::max(first, second);
  const int j = std::min(first, second);
  if (j >= tailFirst_) return &tail_(i - tailFirst_, j - tailFirst_);
  if (i >= tailFirst_) {
    const int row = layout_.couplingOf(j);
    return row < 0 ? nullptr : &coupling_(row, i - tailFirst_);
  }
  if (j >= sparseFirst_) {
    const int col = j - sparseFirst_;
    const int* begin = sparse_.innerIndexPtr() + sparse_.outerIndexPtr()[col];
    const int* end = sparse_.innerIndexPtr() + sparse_.outerIndexPtr()[col + 1];
    const int* at = std::lower_bound(begin, end, i - sparseFirst_);
    if (at == end || *at != i - sparseFirst_) return nullptr;
    return sparse_.valuePtr() + (at - sparse_.innerIndexPtr());
  }
  const int component = layout_.componentOf(j);
  const KktPartition::Component& c = layout_.components()[component];
  if (i >= c.first + c.size) return nullptr;
  return &arena_[arenaOffset_[component] + static_cast<std::size_t>(j - c.first) * c.size +
                 (i - c.first)];
}

void BlockLdl::clearBlocks() {
  std::fill(arena_.begin(), arena_.end(), 0.0);
  tail_.setZero();
  std::fill(sparse_.valuePtr(), sparse_.valuePtr() + sparse_.nonZeros(), 0.0);
}

// Quasidefinite: negative pivots for the column nodes, positive for rows.
bool BlockLdl::pivotsHaveSigns(int first, int size) const {
  for (int p = first; p < first + size; ++p) {
    const bool column = layout_.isColumnNode(layout_.nodeAt(p));
    if (!(column ? pivots_[p] < 0.0 : pivots_[p] > 0.0)) return false;
  }
  return true;
}

// Rows of B that meet component c become rows of L^-1 B: with the coupled
// nodes last, only the trailing block of L acts on them.
void BlockLdl::eliminateCoupling(const KktPartition::Component& c) {
  const int component = layout_.componentOf(c.first);
  const ConstDenseMap m(arena_.data() + arenaOffset_[component], c.size, c.size);
  const int s = c.size - c.coupled;
  const int firstRow = layout_.couplingOf(c.first + s);
  auto rows = couplingFactor_.middleRows(firstRow, c.coupled);
  rows = coupling_.middleRows(firstRow, c.coupled);
  for (int i = 1; i < c.coupled; ++i) {
    rows.row(i).noalias() -= m.block(s + i, s, 1, i) * rows.topRows(i);
  }
  for (int i = 0; i < c.coupled; ++i) {
    scaledCoupling_.row(firstRow + i) = rows.row(i) / std::sqrt(pivots_[c.first + s + i]);
  }
}

// Factors the components and the sparse block, turning B into L^-1 B, then
// the Schur complement T - (L^-1 B)' D^-1 (L^-1 B) of the tail. The coupled
// nodes of the components are rows with positive pivots, so their share is
// one symmetric rank update.
bool BlockLdl::factor() {
  // Each block copies its rows of B just before it works on them, while
  // they are in cache, rather than all of B up front.
  couplingFactor_.resize(coupling_.rows(), coupling_.cols());
  scaledCoupling_.resize(layout_.numComponentCouplingRows(), tailSize_);
  const std::vector<KktPartition::Component>& components = layout_.components();
  for (std::size_t k = 0; k < components.size(); ++k) {
    const KktPartition::Component& c = components[k];
    DenseMap m(arena_.data() + arenaOffset_[k], c.size, c.size);
    if (!factorLdl(m, pivots_.segment(c.first, c.size))) return false;
    if (!pivotsHaveSigns(c.first, c.size)) return false;
    if (c.coupled > 0 && tailSize_ > 0) eliminateCoupling(c);
  }
  tailFactor_ = tail_;
  if (sparseSize_ > 0) {
    sparseLdlt_.factorize(sparse_);
    if (sparseLdlt_.info() != Eigen::Success) return false;
    pivots_.segment(sparseFirst_, sparseSize_) = sparseLdlt_.vectorD();
    if (!pivotsHaveSigns(sparseFirst_, sparseSize_)) return false;
    if (tailSize_ > 0) {
      auto rows = couplingFactor_.bottomRows(sparseSize_);
      rows = coupling_.bottomRows(sparseSize_);
      sparseLdlt_.matrixL().solveInPlace(rows);
      const Eigen::VectorXd inverse = pivots_.segment(sparseFirst_, sparseSize_).cwiseInverse();
      tailFactor_.noalias() -= rows.transpose() * (inverse.asDiagonal() * rows);
    }
  }
  if (tailSize_ == 0) return true;
  tailFactor_.selfadjointView<Eigen::Lower>().rankUpdate(scaledCoupling_.transpose(), -1.0);
  return factorLdl(tailFactor_, pivots_.tail(tailSize_)) && pivotsHaveSigns(tailFirst_, tailSize_);
}

void BlockLdl::solveInPlace(Eigen::MatrixXd& x) const {
  const int k = static_cast<int>(x.cols());
  const std::vector<KktPartition::Component>& components = layout_.components();
  for (std::size_t c = 0; c < components.size(); ++c) {
    const int size = components[c].size;
    solveLower(ConstDenseMap(arena_.data() + arenaOffset_[c], size, size),
               x.middleRows(components[c].first, size));
  }
  auto sparse = x.middleRows(sparseFirst_, sparseSize_);
  if (sparseSize_ > 0) sparseLdlt_.matrixL().solveInPlace(sparse);
  if (tailSize_ > 0) {
    const std::vector<int>& couplingPosition = layout_.couplingPositions();
    Eigen::MatrixXd coupled(couplingPosition.size(), k);
    for (int j = 0; j < k; ++j) {
      for (int r = 0; r < coupled.rows(); ++r) {
        coupled(r, j) = x(couplingPosition[r], j) / pivots_[couplingPosition[r]];
      }
    }
    auto tail = x.bottomRows(tailSize_);
    subtractTransposedProductByRows(couplingFactor_, coupled, tail);
    solveLdl(tailFactor_, pivots_.tail(tailSize_), tail);
    productByRows(couplingFactor_, tail, coupled);
    for (int j = 0; j < k; ++j) {
      for (int r = 0; r < coupled.rows(); ++r) x(couplingPosition[r], j) -= coupled(r, j);
    }
  }
  x.topRows(tailFirst_).array().colwise() /= pivots_.head(tailFirst_).array();
  for (std::size_t c = 0; c < components.size(); ++c) {
    const int size = components[c].size;
    solveLowerTransposed(ConstDenseMap(arena_.data() + arenaOffset_[c], size, size),
                         x.middleRows(components[c].first, size));
  }
  if (sparseSize_ > 0) sparseLdlt_.matrixU().solveInPlace(sparse);
}

}  // namespace conic
