#include "conic/socp/KktSolver.h"

#include <Eigen/OrderingMethods>
#include <algorithm>
#include <cmath>

#include "conic/socp/DenseLdl.h"

namespace conic {

namespace {

using Kind = ConeProduct::Kind;
using InnerIterator = Eigen::SparseMatrix<double>::InnerIterator;
using DenseMap = Eigen::Map<Eigen::MatrixXd>;
using ConstDenseMap = Eigen::Map<const Eigen::MatrixXd>;

constexpr int kMinDenseEntries = 32;
constexpr double kFirstDelta = 1e-9;
constexpr double kLastDelta = 1e-5;
constexpr int kRefinementSteps = 6;
constexpr double kRefinementTarget = 1e-13;
// A step that shrinks the residual less than this has reached the rounding
// floor of the residual itself; further steps only repeat it.
constexpr double kStallRatio = 0.5;
// Components up to this many nodes are factored as dense matrices: cheaper
// than sparse bookkeeping for the small, nearly full blocks of one cone.
constexpr int kMaxDenseComponent = 100;

int automaticThreshold(int numRows) {
  return std::max(kMinDenseEntries, static_cast<int>(10.0 * std::sqrt(numRows)));
}

// out <- (2 g g' - s J) v; out may be v.
void applyInverseScaling(const ConeProduct::InverseScaling& hinv,
                         const Eigen::Ref<const Eigen::VectorXd>& v,
                         Eigen::Ref<Eigen::VectorXd> out) {
  const double gv = 2.0 * hinv.g.dot(v);
  const double head = v[0];
  out = hinv.s * v + gv * hinv.g;
  out[0] -= 2.0 * hinv.s * head;
}

}  // namespace

KktSolver::KktSolver(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones,
                     int denseThreshold)
    : A_(A), numRows_(A.rows()), numCols_(A.cols()), scaling_(cones) {
  classifyColumns(cones, denseThreshold < 0 ? automaticThreshold(numRows_) : denseThreshold);
  buildNormalColumns();
  splitDenseColumns();
  arrange();
  buildSparseBlock();
  buildSlots();
}

void KktSolver::classifyColumns(const ConeProduct& cones, int denseThreshold) {
  for (std::size_t k = 0; k < cones.blocks().size(); ++k) {
    const ConeProduct::Block& block = cones.blocks()[k];
    if (block.kind == Kind::SecondOrder) {
      if (eliminateSecondOrder(static_cast<int>(k), block)) continue;
      secondOrder_.push_back(
          {static_cast<int>(k), static_cast<int>(augmented_.size()), block.size});
    }
    for (int col = block.offset; col < block.offset + block.size; ++col) {
      const bool dense = block.kind != Kind::SecondOrder && A_.col(col).nonZeros() > denseThreshold;
      if (block.kind == Kind::NonNegative && !dense) {
        normal_.push_back(col);
        continue;
      }
      augmented_.push_back(col);
      augmentedCone_.push_back(block.kind);
      augmentedDense_.push_back(dense);
      numDense_ += dense ? 1 : 0;
    }
  }
}

// Folds the block into the normal matrix when its columns touch at most as
// many rows as it has coordinates.
bool KktSolver::eliminateSecondOrder(int cone, const ConeProduct::Block& block) {
  std::vector<int> rows;
  for (int col = block.offset; col < block.offset + block.size; ++col) {
    for (InnerIterator it(A_, col); it; ++it) rows.push_back(it.row());
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (static_cast<int>(rows.size()) > block.size) return false;
  EliminatedBlock e;
  e.cone = cone;
  e.offset = block.offset;
  e.size = block.size;
  e.rows = rows;
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(static_cast<int>(rows.size()), block.size);
  for (int col = block.offset; col < block.offset + block.size; ++col) {
    for (InnerIterator it(A_, col); it; ++it) {
      const int local =
          static_cast<int>(std::lower_bound(rows.begin(), rows.end(), it.row()) - rows.begin());
      e.entries.push_back({static_cast<int>(it.row()), local, col - block.offset, it.value()});
      a(local, col - block.offset) = it.value();
    }
  }
  Eigen::MatrixXd aJ = a;
  aJ.rightCols(block.size - 1) *= -1.0;
  e.aJa = aJ * a.transpose();
  eliminated_.push_back(std::move(e));
  maxEliminatedSize_ = std::max(maxEliminatedSize_, block.size);
  return true;
}

// The residuals take the dense columns as a dense matrix, the normal columns
// from normalA_ and the rest sparse.
void KktSolver::splitDenseColumns() {
  sparseA_ = A_;
  for (std::size_t a = 0; a < augmented_.size(); ++a) {
    if (augmentedDense_[a]) denseColumns_.push_back(augmented_[a]);
  }
  denseA_.setZero(numRows_, numDense_);
  for (int k = 0; k < numDense_; ++k) {
    denseA_.col(k) = A_.col(denseColumns_[k]);
    sparseA_.col(denseColumns_[k]) *= 0.0;
  }
  for (int col : normal_) sparseA_.col(col) *= 0.0;
  sparseA_.prune(0.0);
  sparseA_.makeCompressed();
}

void KktSolver::buildNormalColumns() {
  std::vector<Eigen::Triplet<double>> entries;
  for (std::size_t k = 0; k < normal_.size(); ++k) {
    for (InnerIterator it(A_, normal_[k]); it; ++it) {
      entries.emplace_back(it.row(), static_cast<int>(k), it.value());
    }
  }
  normalA_.resize(numRows_, static_cast<int>(normal_.size()));
  normalA_.setFromTriplets(entries.begin(), entries.end());
  normalHinv_ = Eigen::VectorXd::Zero(normalA_.cols());
}

// Visits every entry of the matrix that changes with the scaling, in one
// fixed order: the shares of second-order cones (visit(a, b, block, i, j),
// blocks kept apart first, then the eliminated ones) and the entry pairs of
// normal columns (visit(a, b, -1, k, 0, factor) for normal column k, with the
// product of the two coefficients as factor).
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
  for (std::size_t k = 0; k < eliminated_.size(); ++k) {
    const std::vector<int>& rows = eliminated_[k].rows;
    const int block = static_cast<int>(secondOrder_.size() + k);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      for (int j = i; j < static_cast<int>(rows.size()); ++j) {
        visit(rowNode(rows[i]), rowNode(rows[j]), block, i, j, 0.0);
      }
    }
  }
  for (int k = 0; k < normalA_.outerSize(); ++k) {
    for (InnerIterator a(normalA_, k); a; ++a) {
      for (InnerIterator b = a; b; ++b) {
        visit(rowNode(a.row()), rowNode(b.row()), -1, k, 0, a.value() * b.value());
      }
    }
  }
}

// Visits the constant entries A_a: visit(augmented node, row node, value).
template <typename Visit>
void KktSolver::forEachConstant(Visit visit) const {
  for (std::size_t a = 0; a < augmented_.size(); ++a) {
    for (InnerIterator it(A_, augmented_[a]); it; ++it) {
      visit(static_cast<int>(a), rowNode(it.row()), it.value());
    }
  }
}

// Off-diagonal structure without the dense columns.
std::vector<std::vector<int>> KktSolver::sparseNeighbours() const {
  const int numAugmented = static_cast<int>(augmented_.size());
  std::vector<std::vector<int>> neighbours(numNodes());
  auto link = [&](int a, int b) {
    const bool dense =
        (a < numAugmented && augmentedDense_[a]) || (b < numAugmented && augmentedDense_[b]);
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
  return neighbours;
}

// Rank of every node outside the tail in a minimum-degree order.
std::vector<int> KktSolver::minimumDegreeRanks(const std::vector<std::vector<int>>& neighbours,
                                               const std::vector<bool>& inTail) const {
  std::vector<int> local(numNodes(), -1), nodes;
  for (int node = 0; node < numNodes(); ++node) {
    if (inTail[node]) continue;
    local[node] = static_cast<int>(nodes.size());
    nodes.push_back(node);
  }
  std::vector<Eigen::Triplet<double>> pattern;
  for (int node : nodes) {
    pattern.emplace_back(local[node], local[node], 1.0);
    for (int other : neighbours[node]) pattern.emplace_back(local[other], local[node], 1.0);
  }
  const int size = static_cast<int>(nodes.size());
  Eigen::SparseMatrix<double> symmetric(size, size);
  symmetric.setFromTriplets(pattern.begin(), pattern.end());
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> amd;
  Eigen::AMDOrdering<int>()(symmetric, amd);
  std::vector<int> rank(numNodes(), -1);
  for (int k = 0; k < size; ++k) rank[nodes[amd.indices()[k]]] = k;
  return rank;
}

void KktSolver::arrange() {
  const std::vector<std::vector<int>> neighbours = sparseNeighbours();
  const int numAugmented = static_cast<int>(augmented_.size());
  std::vector<bool> inTail(numNodes(), false), coupled(numNodes(), false);
  std::vector<int> tail;
  for (int a = 0; a < numAugmented; ++a) {
    if (augmentedDense_[a]) tail.push_back(a);
  }
  for (int r = 0; r < numRows_; ++r) {
    if (neighbours[rowNode(r)].empty()) tail.push_back(rowNode(r));
  }
  for (int node : tail) inTail[node] = true;
  forEachConstant([&](int a, int b, double) {
    if (augmentedDense_[a] && !inTail[b]) coupled[b] = true;
  });

  const std::vector<int> rank = minimumDegreeRanks(neighbours, inTail);
  std::vector<std::vector<int>> components;
  std::vector<bool> seen(inTail);
  for (int root = 0; root < numNodes(); ++root) {
    if (seen[root]) continue;
    std::vector<int> component{root};
    seen[root] = true;
    for (std::size_t k = 0; k < component.size(); ++k) {
      for (int other : neighbours[component[k]]) {
        if (!seen[other]) component.push_back(other);
        seen[other] = true;
      }
    }
    std::sort(component.begin(), component.end(), [&](int a, int b) { return rank[a] < rank[b]; });
    components.push_back(std::move(component));
  }
  placeComponents(components, coupled);
  tailFirst_ = static_cast<int>(nodeAt_.size());
  tailSize_ = static_cast<int>(tail.size());
  nodeAt_.insert(nodeAt_.end(), tail.begin(), tail.end());

  newIndex_.assign(numNodes(), 0);
  for (int p = 0; p < numNodes(); ++p) newIndex_[nodeAt_[p]] = p;
  couplingOf_.assign(numNodes(), -1);
  if (tailSize_ == 0) return;
  for (const Component& c : components_) {
    for (int p = c.first + c.size - c.coupled; p < c.first + c.size; ++p) {
      couplingPosition_.push_back(p);
    }
  }
  componentCouplingRows_ = static_cast<int>(couplingPosition_.size());
  for (int p = sparseFirst_; p < sparseFirst_ + sparseSize_; ++p) couplingPosition_.push_back(p);
  for (std::size_t k = 0; k < couplingPosition_.size(); ++k) {
    couplingOf_[couplingPosition_[k]] = static_cast<int>(k);
  }
}

// Small components become dense blocks with their coupled nodes last, so the
// coupling L^-1 B is confined to those rows; the others share the sparse block.
void KktSolver::placeComponents(const std::vector<std::vector<int>>& components,
                                const std::vector<bool>& coupled) {
  std::size_t arenaSize = 0;
  std::vector<int> large;
  for (std::vector<int> component : components) {
    const int size = static_cast<int>(component.size());
    if (size > kMaxDenseComponent) {
      large.insert(large.end(), component.begin(), component.end());
      continue;
    }
    const auto split = std::stable_partition(component.begin(), component.end(),
                                             [&](int node) { return !coupled[node]; });
    const int first = static_cast<int>(nodeAt_.size());
    components_.push_back({first, size, static_cast<int>(component.end() - split), arenaSize});
    componentOf_.insert(componentOf_.end(), size, static_cast<int>(components_.size()) - 1);
    arenaSize += static_cast<std::size_t>(size) * size;
    nodeAt_.insert(nodeAt_.end(), component.begin(), component.end());
  }
  arena_.assign(arenaSize, 0.0);
  sparseFirst_ = static_cast<int>(nodeAt_.size());
  sparseSize_ = static_cast<int>(large.size());
  nodeAt_.insert(nodeAt_.end(), large.begin(), large.end());
}

void KktSolver::buildSparseBlock() {
  if (sparseSize_ == 0) return;
  std::vector<Eigen::Triplet<double>> pattern;
  auto add = [&](int a, int b) {
    const int i = std::max(newIndex_[a], newIndex_[b]) - sparseFirst_;
    const int j = std::min(newIndex_[a], newIndex_[b]) - sparseFirst_;
    if (j >= 0 && i < sparseSize_) pattern.emplace_back(i, j, 0.0);
  };
  for (int node = 0; node < numNodes(); ++node) add(node, node);
  forEachConstant([&](int a, int b, double) { add(a, b); });
  forEachEntry([&](int a, int b, int, int, int, double) { add(a, b); });
  sparse_.resize(sparseSize_, sparseSize_);
  sparse_.setFromTriplets(pattern.begin(), pattern.end());
  sparse_.makeCompressed();
  sparseLdlt_.analyzePattern(sparse_);
}

void KktSolver::buildSlots() {
  coupling_.setZero(static_cast<int>(couplingPosition_.size()), tailSize_);
  tail_.setZero(tailSize_, tailSize_);
  pivots_.resize(numNodes());
  for (int node = 0; node < numNodes(); ++node) diagonalSlots_.push_back(slot(node, node));
  forEachConstant([&](int a, int b, double value) {
    const bool coupling = std::min(newIndex_[a], newIndex_[b]) < tailFirst_ &&
                          std::max(newIndex_[a], newIndex_[b]) >= tailFirst_;
    if (coupling) {
      *slot(a, b) += value;
      return;
    }
    constantSlots_.push_back(slot(a, b));
    constantValues_.push_back(value);
  });
  forEachEntry([&](int a, int b, int, int, int, double) { entrySlots_.push_back(slot(a, b)); });
}

// Where the entry (a, b) of the lower triangle is stored.
double* KktSolver::slot(int nodeA, int nodeB) {
  const int i = std::max(newIndex_[nodeA], newIndex_[nodeB]);
  const int j = std::min(newIndex_[nodeA], newIndex_[nodeB]);
  if (j >= tailFirst_) return &tail_(i - tailFirst_, j - tailFirst_);
  if (i >= tailFirst_) return &coupling_(couplingOf_[j], i - tailFirst_);
  if (j >= sparseFirst_) {
    const int col = j - sparseFirst_;
    const int* begin = sparse_.innerIndexPtr() + sparse_.outerIndexPtr()[col];
    const int* end = sparse_.innerIndexPtr() + sparse_.outerIndexPtr()[col + 1];
    return sparse_.valuePtr() +
           (std::lower_bound(begin, end, i - sparseFirst_) - sparse_.innerIndexPtr());
  }
  const Component& c = components_[componentOf_[j]];
  return &arena_[c.arena + static_cast<std::size_t>(j - c.first) * c.size + (i - c.first)];
}

bool KktSolver::factor(const ConeProduct& cones) {
  scaling_ = cones;
  for (std::size_t k = 0; k < normal_.size(); ++k)
    normalHinv_[k] = cones.nonNegativeHinv(normal_[k]);
  const std::vector<Eigen::MatrixXd> shares = secondOrderShares(cones);
  for (double delta = kFirstDelta; delta <= kLastDelta; delta *= 100.0) {
    if (factorWith(cones, shares, delta)) return true;
  }
  return false;
}

// The scaling terms of the second-order blocks in forEachEntry's numbering:
// -H for those kept apart, A_k H^-1 A_k' for the eliminated ones.
std::vector<Eigen::MatrixXd> KktSolver::secondOrderShares(const ConeProduct& cones) {
  std::vector<Eigen::MatrixXd> shares;
  for (const SecondOrderBlock& block : secondOrder_) {
    shares.push_back(-cones.secondOrderH(block.cone));
  }
  for (EliminatedBlock& e : eliminated_) {
    e.hinv = cones.secondOrderHinv(e.cone);
    Eigen::VectorXd u = Eigen::VectorXd::Zero(static_cast<int>(e.rows.size()));
    for (const EliminatedBlock::Entry& entry : e.entries) {
      u[entry.local] += entry.value * e.hinv.g[entry.col];
    }
    shares.push_back(2.0 * u * u.transpose() - e.hinv.s * e.aJa);
  }
  return shares;
}

bool KktSolver::factorWith(const ConeProduct& cones, const std::vector<Eigen::MatrixXd>& shares,
                           double delta) {
  std::fill(arena_.begin(), arena_.end(), 0.0);
  tail_.setZero();
  std::fill(sparse_.valuePtr(), sparse_.valuePtr() + sparse_.nonZeros(), 0.0);
  for (std::size_t k = 0; k < constantSlots_.size(); ++k) *constantSlots_[k] += constantValues_[k];
  for (std::size_t a = 0; a < augmented_.size(); ++a) {
    double h = 0.0;
    if (augmentedCone_[a] == Kind::Free) h = cones.freeWeight();
    if (augmentedCone_[a] == Kind::NonNegative) h = cones.nonNegativeH(augmented_[a]);
    *diagonalSlots_[a] -= h + delta;
  }
  for (int r = 0; r < numRows_; ++r) *diagonalSlots_[rowNode(r)] += delta;
  double* const* target = entrySlots_.data();
  forEachEntry([&](int, int, int block, int i, int j, double product) {
    **target++ += block >= 0 ? shares[block](i, j) : product * normalHinv_[i];
  });
  return factorBlocks();
}

// Quasidefinite: negative pivots for the augmented nodes, positive for rows.
bool KktSolver::pivotsHaveSigns(int first, int size) const {
  for (int p = first; p < first + size; ++p) {
    const bool augmented = nodeAt_[p] < static_cast<int>(augmented_.size());
    if (!(augmented ? pivots_[p] < 0.0 : pivots_[p] > 0.0)) return false;
  }
  return true;
}

// Rows of B that meet component c become rows of L^-1 B: with the coupled
// nodes last, only the trailing block of L acts on them.
void KktSolver::eliminateCoupling(const Component& c) {
  const ConstDenseMap m(arena_.data() + c.arena, c.size, c.size);
  const int s = c.size - c.coupled;
  auto rows = couplingFactor_.middleRows(couplingOf_[c.first + s], c.coupled);
  for (int i = 1; i < c.coupled; ++i) {
    rows.row(i).noalias() -= m.block(s + i, s, 1, i) * rows.topRows(i);
  }
  for (int i = 0; i < c.coupled; ++i) {
    scaledCoupling_.row(couplingOf_[c.first + s] + i) =
        rows.row(i) / std::sqrt(pivots_[c.first + s + i]);
  }
}

// Factors the components and the sparse block, turning B into L^-1 B, then
// the Schur complement T - (L^-1 B)' D^-1 (L^-1 B) of the tail. The coupled
// nodes of the components are rows with positive pivots, so their share is
// one symmetric rank update.
bool KktSolver::factorBlocks() {
  couplingFactor_ = coupling_;
  scaledCoupling_.resize(componentCouplingRows_, tailSize_);
  for (const Component& c : components_) {
    DenseMap m(arena_.data() + c.arena, c.size, c.size);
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
      sparseLdlt_.matrixL().solveInPlace(rows);
      const Eigen::VectorXd inverse = pivots_.segment(sparseFirst_, sparseSize_).cwiseInverse();
      tailFactor_.noalias() -= rows.transpose() * (inverse.asDiagonal() * rows);
    }
  }
  if (tailSize_ == 0) return true;
  tailFactor_.selfadjointView<Eigen::Lower>().rankUpdate(scaledCoupling_.transpose(), -1.0);
  return factorLdl(tailFactor_, pivots_.tail(tailSize_)) && pivotsHaveSigns(tailFirst_, tailSize_);
}

// x <- M^-1 x in positions, M the regularised matrix of the last factor.
void KktSolver::solveInPlace(Eigen::VectorXd& x) const {
  for (const Component& c : components_) {
    solveLower(ConstDenseMap(arena_.data() + c.arena, c.size, c.size), x.segment(c.first, c.size));
  }
  auto sparse = x.segment(sparseFirst_, sparseSize_);
  if (sparseSize_ > 0) sparseLdlt_.matrixL().solveInPlace(sparse);
  if (tailSize_ > 0) {
    Eigen::VectorXd coupled(couplingPosition_.size());
    for (int k = 0; k < coupled.size(); ++k) {
      coupled[k] = x[couplingPosition_[k]] / pivots_[couplingPosition_[k]];
    }
    auto tail = x.tail(tailSize_);
    tail.noalias() -= couplingFactor_.transpose() * coupled;
    solveLdl(tailFactor_, pivots_.tail(tailSize_), tail);
    coupled.noalias() = couplingFactor_ * tail;
    for (int k = 0; k < coupled.size(); ++k) x[couplingPosition_[k]] -= coupled[k];
  }
  x.head(tailFirst_).array() /= pivots_.head(tailFirst_).array();
  for (const Component& c : components_) {
    solveLowerTransposed(ConstDenseMap(arena_.data() + c.arena, c.size, c.size),
                         x.segment(c.first, c.size));
  }
  if (sparseSize_ > 0) sparseLdlt_.matrixU().solveInPlace(sparse);
}

void KktSolver::solve(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2, Eigen::VectorXd& dx,
                      Eigen::VectorXd& dy) const {
  solveOnce(r1, r2, dx, dy);
  Eigen::VectorXd e1, e2;
  double norm = newtonResidual(r1, r2, dx, dy, e1, e2);
  const double target = kRefinementTarget * (1.0 + std::max(r1.lpNorm<Eigen::Infinity>(),
                                                            r2.lpNorm<Eigen::Infinity>()));
  for (int step = 0; step < kRefinementSteps && norm > target; ++step) {
    Eigen::VectorXd cx, cy, f1, f2;
    solveOnce(e1, e2, cx, cy);
    cx += dx;
    cy += dy;
    const double next = newtonResidual(r1, r2, cx, cy, f1, f2);
    if (!(next < norm)) break;
    dx.swap(cx);
    dy.swap(cy);
    e1.swap(f1);
    e2.swap(f2);
    const bool stalled = next > kStallRatio * norm;
    norm = next;
    if (stalled) break;
  }
}

// (r1, r2) minus the Newton matrix times (dx, dy), from A and the scaling
// themselves: the factor holds H^-1 of the eliminated blocks, whose rounding
// near the boundary the refinement must see to remove.
double KktSolver::newtonResidual(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2,
                                 const Eigen::VectorXd& dx, const Eigen::VectorXd& dy,
                                 Eigen::VectorXd& e1, Eigen::VectorXd& e2) const {
  // A normal column satisfies its equation by construction up to rounding.
  e1 = r1 + scaling_.applyH(dx) - transposedProductOutsideNormal(dy);
  for (int col : normal_) e1[col] = 0.0;
  e2 = r2 - multiply(dx);
  return std::max(e1.lpNorm<Eigen::Infinity>(), e2.lpNorm<Eigen::Infinity>());
}

Eigen::VectorXd KktSolver::multiply(const Eigen::VectorXd& x) const {
  Eigen::VectorXd normal(normal_.size()), dense(numDense_);
  for (std::size_t k = 0; k < normal_.size(); ++k) normal[k] = x[normal_[k]];
  for (int k = 0; k < numDense_; ++k) dense[k] = x[denseColumns_[k]];
  Eigen::VectorXd out = sparseA_ * x;
  out.noalias() += normalA_ * normal;
  out.noalias() += denseA_ * dense;
  return out;
}

Eigen::VectorXd KktSolver::multiplyTransposed(const Eigen::VectorXd& y) const {
  Eigen::VectorXd out = transposedProductOutsideNormal(y);
  const Eigen::VectorXd normal = normalA_.transpose() * y;
  for (std::size_t k = 0; k < normal_.size(); ++k) out[normal_[k]] = normal[k];
  return out;
}

// A'y with zeros at the normal columns.
Eigen::VectorXd KktSolver::transposedProductOutsideNormal(const Eigen::VectorXd& y) const {
  Eigen::VectorXd out = sparseA_.transpose() * y;
  const Eigen::VectorXd dense = denseA_.transpose() * y;
  for (int k = 0; k < numDense_; ++k) out[denseColumns_[k]] = dense[k];
  return out;
}

// One pass through the factor: the normal columns and eliminated blocks
// folded into the rows, the reduced system solved, and their coordinates
// recovered from dy.
void KktSolver::solveOnce(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2, Eigen::VectorXd& dx,
                          Eigen::VectorXd& dy) const {
  const int numAugmented = static_cast<int>(augmented_.size());
  const int numNormal = static_cast<int>(normal_.size());
  Eigen::VectorXd scaled(numNormal);
  for (int k = 0; k < numNormal; ++k) scaled[k] = normalHinv_[k] * r1[normal_[k]];
  Eigen::VectorXd rowRhs = r2;
  rowRhs.noalias() += normalA_ * scaled;
  Eigen::VectorXd local(maxEliminatedSize_);
  for (const EliminatedBlock& e : eliminated_) {
    auto t = local.head(e.size);
    applyInverseScaling(e.hinv, r1.segment(e.offset, e.size), t);
    for (const EliminatedBlock::Entry& entry : e.entries) {
      rowRhs[entry.row] += entry.value * t[entry.col];
    }
  }
  Eigen::VectorXd sol(numNodes());
  for (int a = 0; a < numAugmented; ++a) sol[newIndex_[a]] = r1[augmented_[a]];
  for (int r = 0; r < numRows_; ++r) sol[newIndex_[rowNode(r)]] = rowRhs[r];
  solveInPlace(sol);
  dy.resize(numRows_);
  for (int r = 0; r < numRows_; ++r) dy[r] = sol[newIndex_[rowNode(r)]];
  scaled.noalias() = normalA_.transpose() * dy;
  dx.resize(numCols_);
  for (int k = 0; k < numNormal; ++k)
    dx[normal_[k]] = normalHinv_[k] * (scaled[k] - r1[normal_[k]]);
  for (int a = 0; a < numAugmented; ++a) dx[augmented_[a]] = sol[newIndex_[a]];
  for (const EliminatedBlock& e : eliminated_) {
    auto q = local.head(e.size);
    q = -r1.segment(e.offset, e.size);
    for (const EliminatedBlock::Entry& entry : e.entries)
      q[entry.col] += entry.value * dy[entry.row];
    applyInverseScaling(e.hinv, q, dx.segment(e.offset, e.size));
  }
}

}  // namespace conic
