#include "conic/socp/KktSolver.h"

#include <Eigen/OrderingMethods>
#include <algorithm>
#include <cmath>
#include <utility>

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
// Rows of the dense columns taken at a time in the products with them.
constexpr int kRowBlock = 256;

int automaticThreshold(int numRows) {
  return std::max(kMinDenseEntries, static_cast<int>(10.0 * std::sqrt(numRows)));
}

// out <- (2 g g' - s J) v; out may be v. Plain loops: the blocks have a
// dozen coordinates, where vector expressions cost more to set up than to run.
void applyInverseScaling(const ConeProduct::InverseScaling& hinv,
                         const Eigen::Ref<const Eigen::VectorXd>& v,
                         Eigen::Ref<Eigen::VectorXd> out) {
  const Eigen::Index n = v.size();
  const double* g = hinv.g.data();
  const double* in = v.data();
  double gv = 0.0;
  for (Eigen::Index i = 0; i < n; ++i) gv += g[i] * in[i];
  gv *= 2.0;
  const double head = in[0];
  double* result = out.data();
  for (Eigen::Index i = 0; i < n; ++i) result[i] = hinv.s * in[i] + gv * g[i];
  result[0] -= 2.0 * hinv.s * head;
}

// Calls visit(first, rows) for consecutive blocks of at most kRowBlock of
// numRows rows: blocks of a dense matrix small enough to stay in cache while
// several products use them.
template <typename Visit>
void forEachRowBlock(Eigen::Index numRows, Visit visit) {
  for (Eigen::Index first = 0; first < numRows; first += kRowBlock) {
    visit(first, std::min<Eigen::Index>(kRowBlock, numRows - first));
  }
}

// out = m v and out -= m' v for each column of v, block by block: m is read
// from memory once however many columns there are, and each column is a
// plain matrix-vector product (a general product would first copy all of m).
template <typename Matrix>
void productByRows(const Matrix& m, const Eigen::Ref<const Eigen::MatrixXd>& v,
                   Eigen::Ref<Eigen::MatrixXd> out) {
  forEachRowBlock(m.rows(), [&](Eigen::Index first, Eigen::Index rows) {
    for (Eigen::Index j = 0; j < v.cols(); ++j) {
      out.col(j).segment(first, rows).noalias() = m.middleRows(first, rows) * v.col(j);
    }
  });
}

template <typename Matrix>
void subtractTransposedProductByRows(const Matrix& m, const Eigen::Ref<const Eigen::MatrixXd>& v,
                                     Eigen::Ref<Eigen::MatrixXd> out) {
  forEachRowBlock(m.rows(), [&](Eigen::Index first, Eigen::Index rows) {
    for (Eigen::Index j = 0; j < v.cols(); ++j) {
      out.col(j).noalias() -= m.middleRows(first, rows).transpose() * v.col(j).segment(first, rows);
    }
  });
}

// out (+)= a x and out = a' y for every column, straight over the
// compressed columns of a: the library's general sparse-dense products
// spend more on their iterators than on the arithmetic here.
void addSparseProduct(const Eigen::SparseMatrix<double>& a, const Eigen::MatrixXd& x,
                      Eigen::MatrixXd& out) {
  const int* outer = a.outerIndexPtr();
  const int* inner = a.innerIndexPtr();
  const double* value = a.valuePtr();
  for (Eigen::Index j = 0; j < x.cols(); ++j) {
    const double* in = x.col(j).data();
    double* result = out.col(j).data();
    for (Eigen::Index col = 0; col < a.outerSize(); ++col) {
      const double factor = in[col];
      if (factor == 0.0) continue;
      for (int p = outer[col]; p < outer[col + 1]; ++p) result[inner[p]] += value[p] * factor;
    }
  }
}

void sparseTransposedProduct(const Eigen::SparseMatrix<double>& a, const Eigen::MatrixXd& y,
                             Eigen::MatrixXd& out) {
  const int* outer = a.outerIndexPtr();
  const int* inner = a.innerIndexPtr();
  const double* value = a.valuePtr();
  out.resize(a.cols(), y.cols());
  for (Eigen::Index j = 0; j < y.cols(); ++j) {
    const double* in = y.col(j).data();
    double* result = out.col(j).data();
    for (Eigen::Index col = 0; col < a.outerSize(); ++col) {
      double sum = 0.0;
      for (int p = outer[col]; p < outer[col + 1]; ++p) sum += value[p] * in[inner[p]];
      result[col] = sum;
    }
  }
}

// Column k of the result is column source[k] of a, or empty for -1; built
// straight in compressed form, without triplets to sort.
Eigen::SparseMatrix<double> pickColumns(const Eigen::SparseMatrix<double>& a,
                                        const std::vector<int>& source) {
  Eigen::SparseMatrix<double> out(a.rows(), static_cast<int>(source.size()));
  int nonZeros = 0;
  for (int col : source) nonZeros += col < 0 ? 0 : static_cast<int>(a.col(col).nonZeros());
  out.resizeNonZeros(nonZeros);
  int* outer = out.outerIndexPtr();
  int position = 0;
  for (std::size_t k = 0; k < source.size(); ++k) {
    outer[k] = position;
    if (source[k] < 0) continue;
    for (InnerIterator it(a, source[k]); it; ++it) {
      out.innerIndexPtr()[position] = static_cast<int>(it.row());
      out.valuePtr()[position] = it.value();
      ++position;
    }
  }
  outer[source.size()] = position;
  return out;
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

// The products with A take the dense columns as a dense matrix and the rest
// sparse.
void KktSolver::splitDenseColumns() {
  std::vector<int> source(numCols_);
  for (int col = 0; col < numCols_; ++col) source[col] = col;
  for (std::size_t a = 0; a < augmented_.size(); ++a) {
    if (!augmentedDense_[a]) continue;
    denseColumns_.push_back(augmented_[a]);
    source[augmented_[a]] = -1;
  }
  denseA_.setZero(numRows_, numDense_);
  for (int k = 0; k < numDense_; ++k) denseA_.col(k) = A_.col(denseColumns_[k]);
  sparseA_ = pickColumns(A_, source);
}

void KktSolver::buildNormalColumns() {
  normalA_ = pickColumns(A_, normal_);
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

// Off-diagonal structure without the dense columns, between kept nodes.
std::vector<std::vector<int>> KktSolver::sparseNeighbours(const std::vector<bool>& keep) const {
  std::vector<std::vector<int>> neighbours(numNodes());
  auto link = [&](int a, int b) {
    if (a == b || !keep[a] || !keep[b]) return;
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

// Rank of every kept node in a minimum-degree order of the kept ones.
std::vector<int> KktSolver::minimumDegreeRanks(const std::vector<bool>& keep) const {
  const std::vector<std::vector<int>> neighbours = sparseNeighbours(keep);
  std::vector<int> local(numNodes(), -1), nodes;
  for (int node = 0; node < numNodes(); ++node) {
    if (!keep[node]) continue;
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

// Connected components without the dense columns, each listed in ascending
// node order and named by its smallest node; rows that meet no other node
// are flagged in `isolated`.
std::vector<std::vector<int>> KktSolver::sparseComponents(std::vector<bool>& isolated) const {
  std::vector<int> parent(numNodes());
  for (int node = 0; node < numNodes(); ++node) parent[node] = node;
  auto find = [&](int node) {
    while (parent[node] != node) {
      parent[node] = parent[parent[node]];
      node = parent[node];
    }
    return node;
  };
  isolated.assign(numNodes(), true);
  auto link = [&](int a, int b) {
    if (a == b || isDenseNode(a) || isDenseNode(b)) return;
    isolated[a] = isolated[b] = false;
    a = find(a);
    b = find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  };
  forEachConstant([&](int a, int b, double) { link(a, b); });
  forEachEntry([&](int a, int b, int, int, int, double) { link(a, b); });
  std::vector<int> componentOfRoot(numNodes(), -1);
  std::vector<std::vector<int>> components;
  for (int node = 0; node < numNodes(); ++node) {
    const bool isolatedRow = node >= static_cast<int>(augmented_.size()) && isolated[node];
    if (isDenseNode(node) || isolatedRow) continue;
    const int root = find(node);
    if (componentOfRoot[root] < 0) {
      componentOfRoot[root] = static_cast<int>(components.size());
      components.emplace_back();
    }
    components[componentOfRoot[root]].push_back(node);
  }
  return components;
}

// Positions: the small components (any order within them serves a dense
// factor, so only their coupled nodes are moved last), the large ones in a
// minimum-degree order for the sparse factor, then the tail.
void KktSolver::arrange() {
  const int numAugmented = static_cast<int>(augmented_.size());
  std::vector<bool> isolated;
  std::vector<std::vector<int>> components = sparseComponents(isolated);
  std::vector<bool> inTail(numNodes(), false), coupled(numNodes(), false);
  std::vector<int> tail;
  for (int a = 0; a < numAugmented; ++a) {
    if (augmentedDense_[a]) tail.push_back(a);
  }
  for (int r = 0; r < numRows_; ++r) {
    if (isolated[rowNode(r)]) tail.push_back(rowNode(r));
  }
  for (int node : tail) inTail[node] = true;
  forEachConstant([&](int a, int b, double) {
    if (augmentedDense_[a] && !inTail[b]) coupled[b] = true;
  });

  std::vector<bool> large(numNodes(), false);
  bool anyLarge = false;
  for (const std::vector<int>& component : components) {
    if (static_cast<int>(component.size()) <= kMaxDenseComponent) continue;
    for (int node : component) large[node] = true;
    anyLarge = true;
  }
  if (anyLarge) {
    const std::vector<int> rank = minimumDegreeRanks(large);
    for (std::vector<int>& component : components) {
      if (!large[component.front()]) continue;
      std::sort(component.begin(), component.end(),
                [&](int a, int b) { return rank[a] < rank[b]; });
    }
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
  for (const SecondOrderBlock& block : secondOrder_) shareDimension_.push_back(block.size);
  for (const EliminatedBlock& e : eliminated_) {
    shareDimension_.push_back(static_cast<int>(e.rows.size()));
  }
  int shareSize = 0;
  for (int dimension : shareDimension_) {
    shareOffset_.push_back(shareSize);
    shareSize += dimension * dimension;
  }
  shareValues_.assign(shareSize, 0.0);
  forEachEntry([&](int a, int b, int block, int i, int j, double product) {
    if (block >= 0) {
      shareSlots_.push_back(slot(a, b));
      shareSource_.push_back(shareOffset_[block] + j * shareDimension_[block] + i);
    } else {
      normalSlots_.push_back(slot(a, b));
      normalColumn_.push_back(i);
      normalProduct_.push_back(product);
    }
  });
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
  updateShares(cones);
  for (double delta = kFirstDelta; delta <= kLastDelta; delta *= 100.0) {
    if (factorWith(cones, delta)) return true;
  }
  return false;
}

// The scaling terms of the second-order blocks in forEachEntry's numbering:
// -H for those kept apart, A_k H^-1 A_k' for the eliminated ones.
void KktSolver::updateShares(const ConeProduct& cones) {
  auto share = [&](std::size_t block) {
    return DenseMap(shareValues_.data() + shareOffset_[block], shareDimension_[block],
                    shareDimension_[block]);
  };
  for (std::size_t k = 0; k < secondOrder_.size(); ++k) {
    share(k) = -cones.secondOrderH(secondOrder_[k].cone);
  }
  Eigen::VectorXd u;
  for (std::size_t k = 0; k < eliminated_.size(); ++k) {
    EliminatedBlock& e = eliminated_[k];
    e.hinv = cones.secondOrderHinv(e.cone);
    u.setZero(static_cast<int>(e.rows.size()));
    for (const EliminatedBlock::Entry& entry : e.entries) {
      u[entry.local] += entry.value * e.hinv.g[entry.col];
    }
    DenseMap m = share(secondOrder_.size() + k);
    m.noalias() = -e.hinv.s * e.aJa;
    m.noalias() += 2.0 * u * u.transpose();
  }
}

bool KktSolver::factorWith(const ConeProduct& cones, double delta) {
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
  for (std::size_t k = 0; k < shareSlots_.size(); ++k)
    *shareSlots_[k] += shareValues_[shareSource_[k]];
  for (std::size_t k = 0; k < normalSlots_.size(); ++k) {
    *normalSlots_[k] += normalProduct_[k] * normalHinv_[normalColumn_[k]];
  }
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
  rows = coupling_.middleRows(couplingOf_[c.first + s], c.coupled);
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
  // Each block copies its rows of B just before it works on them, while
  // they are in cache, rather than all of B up front.
  couplingFactor_.resize(coupling_.rows(), coupling_.cols());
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

// x <- M^-1 x in positions, column by column, M the regularised matrix of
// the last factor.
void KktSolver::solveInPlace(Eigen::MatrixXd& x) const {
  const int k = static_cast<int>(x.cols());
  for (const Component& c : components_) {
    solveLower(ConstDenseMap(arena_.data() + c.arena, c.size, c.size),
               x.middleRows(c.first, c.size));
  }
  auto sparse = x.middleRows(sparseFirst_, sparseSize_);
  if (sparseSize_ > 0) sparseLdlt_.matrixL().solveInPlace(sparse);
  if (tailSize_ > 0) {
    Eigen::MatrixXd coupled(couplingPosition_.size(), k);
    for (int j = 0; j < k; ++j) {
      for (int r = 0; r < coupled.rows(); ++r) {
        coupled(r, j) = x(couplingPosition_[r], j) / pivots_[couplingPosition_[r]];
      }
    }
    auto tail = x.bottomRows(tailSize_);
    subtractTransposedProductByRows(couplingFactor_, coupled, tail);
    solveLdl(tailFactor_, pivots_.tail(tailSize_), tail);
    productByRows(couplingFactor_, tail, coupled);
    for (int j = 0; j < k; ++j) {
      for (int r = 0; r < coupled.rows(); ++r) x(couplingPosition_[r], j) -= coupled(r, j);
    }
  }
  x.topRows(tailFirst_).array().colwise() /= pivots_.head(tailFirst_).array();
  for (const Component& c : components_) {
    solveLowerTransposed(ConstDenseMap(arena_.data() + c.arena, c.size, c.size),
                         x.middleRows(c.first, c.size));
  }
  if (sparseSize_ > 0) sparseLdlt_.matrixU().solveInPlace(sparse);
}

void KktSolver::solve(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2, Eigen::VectorXd& dx,
                      Eigen::VectorXd& dy, double enough, Products* products) const {
  Eigen::MatrixXd x, y;
  solveColumns(r1, r2, x, y, enough, products);
  dx = x.col(0);
  dy = y.col(0);
}

// Refines each column until its residual is at the rounding level of its
// right-hand side (or down to what the caller needs), stops shrinking, or
// the steps run out.
void KktSolver::solveColumns(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
                             Eigen::MatrixXd& dx, Eigen::MatrixXd& dy, double enough,
                             Products* products) const {
  const int k = static_cast<int>(r1.cols());
  solveOnce(r1, r2, dx, dy);
  Eigen::MatrixXd e1, e2;
  Products current, next;
  newtonResidual(r1, r2, dx, dy, e1, e2, current);
  auto norm = [](const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, int j) {
    return std::max(a.col(j).lpNorm<Eigen::Infinity>(), b.col(j).lpNorm<Eigen::Infinity>());
  };
  std::vector<double> residual(k), target(k);
  std::vector<bool> active(k);
  int numActive = 0;
  for (int j = 0; j < k; ++j) {
    residual[j] = norm(e1, e2, j);
    target[j] = std::max(enough, kRefinementTarget * (1.0 + norm(r1, r2, j)));
    active[j] = residual[j] > target[j];
    numActive += active[j] ? 1 : 0;
  }
  Eigen::MatrixXd cx, cy, f1, f2;
  for (int step = 0; step < kRefinementSteps && numActive > 0; ++step) {
    for (int j = 0; j < k; ++j) {
      if (active[j]) continue;
      e1.col(j).setZero();
      e2.col(j).setZero();
    }
    solveOnce(e1, e2, cx, cy);
    cx += dx;
    cy += dy;
    newtonResidual(r1, r2, cx, cy, f1, f2, next);
    for (int j = 0; j < k; ++j) {
      if (!active[j]) continue;
      const double nextResidual = norm(f1, f2, j);
      const bool better = nextResidual < residual[j];
      if (better) {
        dx.col(j) = cx.col(j);
        dy.col(j) = cy.col(j);
        e1.col(j) = f1.col(j);
        e2.col(j) = f2.col(j);
        current.ax.col(j) = next.ax.col(j);
        current.aty.col(j) = next.aty.col(j);
      }
      const bool stalled =
          !better || nextResidual > kStallRatio * residual[j] || nextResidual <= target[j];
      if (better) residual[j] = nextResidual;
      if (stalled) {
        active[j] = false;
        --numActive;
      }
    }
  }
  if (products) *products = std::move(current);
}

// (r1, r2) minus the Newton matrix times (dx, dy), from A and the scaling
// themselves: the factor holds H^-1 of the eliminated blocks, whose rounding
// near the boundary the refinement must see to remove.
void KktSolver::newtonResidual(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
                               const Eigen::MatrixXd& dx, const Eigen::MatrixXd& dy,
                               Eigen::MatrixXd& e1, Eigen::MatrixXd& e2, Products& products) const {
  multiplyBoth(dx, dy, products.ax, products.aty);
  e1.resize(numCols_, dx.cols());
  for (int j = 0; j < dx.cols(); ++j) {
    e1.col(j) = r1.col(j) + scaling_.applyH(dx.col(j)) - products.aty.col(j);
    // A normal column satisfies its equation by construction up to rounding.
    for (int col : normal_) e1(col, j) = 0.0;
  }
  e2 = r2 - products.ax;
}

// The dense columns go by blocks of rows small enough to stay in cache
// between the two products.
void KktSolver::multiplyBoth(const Eigen::MatrixXd& x, const Eigen::MatrixXd& y,
                             Eigen::MatrixXd& ax, Eigen::MatrixXd& aty) const {
  const int k = static_cast<int>(x.cols());
  Eigen::MatrixXd dense(numDense_, k);
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numDense_; ++c) dense(c, j) = x(denseColumns_[c], j);
  }
  ax.setZero(numRows_, k);
  addSparseProduct(sparseA_, x, ax);
  sparseTransposedProduct(sparseA_, y, aty);
  Eigen::MatrixXd denseT = Eigen::MatrixXd::Zero(numDense_, k);
  forEachRowBlock(numRows_, [&](Eigen::Index first, Eigen::Index rows) {
    const auto block = denseA_.middleRows(first, rows);
    for (int j = 0; j < k; ++j) {
      ax.col(j).segment(first, rows).noalias() += block * dense.col(j);
      denseT.col(j).noalias() += block.transpose() * y.col(j).segment(first, rows);
    }
  });
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numDense_; ++c) aty(denseColumns_[c], j) = denseT(c, j);
  }
}

// One pass through the factor: the normal columns and eliminated blocks
// folded into the rows, the reduced system solved, and their coordinates
// recovered from dy.
void KktSolver::solveOnce(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, Eigen::MatrixXd& dx,
                          Eigen::MatrixXd& dy) const {
  const int k = static_cast<int>(r1.cols());
  const int numAugmented = static_cast<int>(augmented_.size());
  const int numNormal = static_cast<int>(normal_.size());
  Eigen::MatrixXd scaled(numNormal, k);
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numNormal; ++c) scaled(c, j) = normalHinv_[c] * r1(normal_[c], j);
  }
  Eigen::MatrixXd rowRhs = r2;
  addSparseProduct(normalA_, scaled, rowRhs);
  Eigen::VectorXd local(maxEliminatedSize_);
  for (const EliminatedBlock& e : eliminated_) {
    auto t = local.head(e.size);
    for (int j = 0; j < k; ++j) {
      applyInverseScaling(e.hinv, r1.col(j).segment(e.offset, e.size), t);
      for (const EliminatedBlock::Entry& entry : e.entries) {
        rowRhs(entry.row, j) += entry.value * t[entry.col];
      }
    }
  }
  Eigen::MatrixXd sol(numNodes(), k);
  for (int j = 0; j < k; ++j) {
    for (int a = 0; a < numAugmented; ++a) sol(newIndex_[a], j) = r1(augmented_[a], j);
    for (int r = 0; r < numRows_; ++r) sol(newIndex_[rowNode(r)], j) = rowRhs(r, j);
  }
  solveInPlace(sol);
  dy.resize(numRows_, k);
  for (int j = 0; j < k; ++j) {
    for (int r = 0; r < numRows_; ++r) dy(r, j) = sol(newIndex_[rowNode(r)], j);
  }
  sparseTransposedProduct(normalA_, dy, scaled);
  dx.resize(numCols_, k);
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numNormal; ++c) {
      dx(normal_[c], j) = normalHinv_[c] * (scaled(c, j) - r1(normal_[c], j));
    }
    for (int a = 0; a < numAugmented; ++a) dx(augmented_[a], j) = sol(newIndex_[a], j);
  }
  for (const EliminatedBlock& e : eliminated_) {
    auto q = local.head(e.size);
    for (int j = 0; j < k; ++j) {
      q = -r1.col(j).segment(e.offset, e.size);
      for (const EliminatedBlock::Entry& entry : e.entries)
        q[entry.col] += entry.value * dy(entry.row, j);
      applyInverseScaling(e.hinv, q, dx.col(j).segment(e.offset, e.size));
    }
  }
}

}  // namespace conic
