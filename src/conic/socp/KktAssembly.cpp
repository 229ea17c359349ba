/*
 * Reduces the Newton system of the interior-point method to a smaller symmetric one and maps
 * vectors between the two. The constructor sorts the columns of A into those folded into the rows
 * and those kept as nodes; links() then lists the pairs from which a layout is made, and bind()
 * turns each entry into a pointer into the factor's blocks. For new scaling values,
 * updateScaling() must run before assemble(), reduce() and recover(), which all read the values it
 * stores. The numeric passes walk flat lists and repeat no search for a position.
 */
#include "conic/socp/KktAssembly.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "conic/socp/MatrixKernels.h"

namespace conic {

namespace {

using Kind = ConeProduct::Kind;
using InnerIterator = Eigen::SparseMatrix<double>::InnerIterator;
using DenseMap = Eigen::Map<Eigen::MatrixXd>;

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
  // Saved before the loop, which overwrites in[0] when out is v.
  const double head = in[0];
  double* result = out.data();
  for (Eigen::Index i = 0; i < n; ++i) result[i] = hinv.s * in[i] + gv * g[i];
  // J is +1 on the first coordinate and -1 on the others, so -s J needs -s at the head; the loop
  // added +s there, and taking off twice that flips the sign.
  result[0] -= 2.0 * hinv.s * head;
}

}  // namespace

// A is held by reference and read again by links(), bind() and the entry visits, so it must
// outlive this object. Node numbers follow the order in which columns are appended here, with the
// rows numbered after them.
KktAssembly::KktAssembly(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones,
                         int denseThreshold)
    : A_(A), numRows_(static_cast<int>(A.rows())), numCols_(static_cast<int>(A.cols())) {
  for (std::size_t k = 0; k < cones.blocks().size(); ++k) {
    const ConeProduct::Block& block = cones.blocks()[k];
    if (block.kind == Kind::SecondOrder) {
      if (eliminateSecondOrder(static_cast<int>(k), block)) continue;
      // The first node is the current length of augmented_, so the block must be recorded before
      // its columns are appended below.
      secondOrder_.push_back(
          {static_cast<int>(k), static_cast<int>(augmented_.size()), block.size});
    }
    for (int col = block.offset; col < block.offset + block.size; ++col) {
      // The comparison is strict: a column with exactly denseThreshold entries is not dense. Free
      // columns become nodes either way, and second-order columns are not flagged however full
      // they are.
      const bool dense = block.kind != Kind::SecondOrder && A_.col(col).nonZeros() > denseThreshold;
      if (block.kind == Kind::NonNegative && !dense) {
        normal_.push_back(col);
        continue;
      }
      augmented_.push_back(col);
      augmentedCone_.push_back(block.kind);
      augmentedDense_.push_back(dense);
    }
  }
  normalA_ = pickColumns(A_, normal_);
  normalHinv_ = Eigen::VectorXd::Zero(normalA_.cols());
  augmentedH_.assign(augmented_.size(), 0.0);
  // Kept blocks come first and eliminated ones second, the same numbering forEachEntry() passes to
  // its visitor; another order here would pair entries with the wrong share.
  for (const SecondOrderBlock& block : secondOrder_) shareDimension_.push_back(block.size);
  for (const EliminatedBlock& e : eliminated_) {
    shareDimension_.push_back(static_cast<int>(e.rows.size()));
  }
  // Each share takes a full square, so dimensions 3 and 2 give offsets 0 and 9 and a total of 13
  // values.
  int shareSize = 0;
  for (int dimension : shareDimension_) {
    shareOffset_.push_back(shareSize);
    shareSize += dimension * dimension;
  }
  shareValues_.assign(shareSize, 0.0);
}

// Folds the block into the normal matrix when its columns touch at most as
// many rows as it has coordinates.
bool KktAssembly::eliminateSecondOrder(int cone, const ConeProduct::Block& block) {
  std::vector<int> rows;
  for (int col = block.offset; col < block.offset + block.size; ++col) {
    for (InnerIterator it(A_, col); it; ++it) rows.push_back(it.row());
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Nothing has been stored yet, so on false the caller can still keep the block apart. A block of
  // 3 coordinates on rows 2 and 5 passes and adds a 2 by 2 share; one that touches 4 rows does
  // not.
  if (static_cast<int>(rows.size()) > block.size) return false;
  EliminatedBlock e;
  e.cone = cone;
  e.offset = block.offset;
  e.size = block.size;
  e.rows = rows;
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(static_cast<int>(rows.size()), block.size);
  for (int col = block.offset; col < block.offset + block.size; ++col) {
    for (InnerIterator it(A_, col); it; ++it) {
      // The row is sure to be found, as the sorted list was built from these same entries. With
      // rows 2 and 5, an entry in row 5 gets local index 1.
      const int local =
          static_cast<int>(std::lower_bound(rows.begin(), rows.end(), it.row()) - rows.begin());
      e.entries.push_back({static_cast<int>(it.row()), local, col - block.offset, it.value()});
      a(local, col - block.offset) = it.value();
    }
  }
  // Negating all columns but the first multiplies by J from the right. The product with A_k' does
  // not depend on the scaling, so it is formed once here and only multiplied by -s at each update.
  Eigen::MatrixXd aJ = a;
  aJ.rightCols(block.size - 1) *= -1.0;
  e.aJa = aJ * a.transpose();
  eliminated_.push_back(std::move(e));
  // Sizes the scratch vector that reduce() and recover() share among the eliminated blocks.
  maxEliminatedSize_ = std::max(maxEliminatedSize_, block.size);
  return true;
}

std::vector<int> KktAssembly::denseColumns() const {
  std::vector<int> columns;
  for (std::size_t a = 0; a < augmented_.size(); ++a) {
    if (augmentedDense_[a]) columns.push_back(augmented_[a]);
  }
  return columns;
}

// Visits every entry of the matrix that changes with the scaling, in one
// fixed order: the shares of second-order cones (visit(a, b, block, i, j),
// blocks kept apart first, then the eliminated ones) and the entry pairs of
// normal columns (visit(a, b, -1, k, 0, factor) for normal column k, with the
// product of the two coefficients as factor).
template <typename Visit>
void KktAssembly::forEachEntry(Visit visit) const {
  for (std::size_t k = 0; k < secondOrder_.size(); ++k) {
    const SecondOrderBlock& block = secondOrder_[k];
    for (int i = 0; i < block.size; ++i) {
      // Starting at i visits each symmetric pair once, diagonal included.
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
      // Copying the iterator starts b at a itself, so a column with 3 entries yields 6 visits: 3
      // diagonal ones and 3 pairs. Different columns may visit the same pair of rows again.
      for (InnerIterator b = a; b; ++b) {
        visit(rowNode(a.row()), rowNode(b.row()), -1, k, 0, a.value() * b.value());
      }
    }
  }
}

// Visits the constant entries A_a: visit(column node, row node, value).
template <typename Visit>
void KktAssembly::forEachConstant(Visit visit) const {
  for (std::size_t a = 0; a < augmented_.size(); ++a) {
    for (InnerIterator it(A_, augmented_[a]); it; ++it) {
      visit(static_cast<int>(a), rowNode(it.row()), it.value());
    }
  }
}

KktPartition::Links KktAssembly::links() const {
  // Reserved up front: the list of a large system runs to millions of pairs.
  std::size_t bound = 0;
  // This is an upper bound, because pairs() counts the diagonal entries that are skipped when the
  // links are listed. Repeated pairs stay in the list.
  for (int col : augmented_) bound += static_cast<std::size_t>(A_.col(col).nonZeros());
  auto pairs = [](std::size_t n) { return n * (n + 1) / 2; };
  for (const SecondOrderBlock& block : secondOrder_) bound += pairs(block.size);
  for (const EliminatedBlock& e : eliminated_) bound += pairs(e.rows.size());
  for (int k = 0; k < normalA_.outerSize(); ++k) {
    bound += pairs(static_cast<std::size_t>(normalA_.col(k).nonZeros()));
  }
  KktPartition::Links links;
  links.reserve(bound);
  forEachConstant([&](int a, int b, double) { links.emplace_back(a, b); });
  forEachEntry([&](int a, int b, int, int, int, double) {
    if (a != b) links.emplace_back(a, b);
  });
  return links;
}

namespace {

[[noreturn]] void throwMissingEntry() {
  throw std::invalid_argument("KktAssembly::bind: the blocks hold no entry for a link");
}

}  // namespace

// Translates node numbers to positions in the layout first. A null slot means that the blocks were
// not built for these links, and it throws instead of letting a later write go astray.
double* KktAssembly::slot(int nodeA, int nodeB) const {
  double* at = blocks_->slot(layout_->position(nodeA), layout_->position(nodeB));
  if (at == nullptr) throwMissingEntry();
  return at;
}

void KktAssembly::bind(const KktPartition& layout, BlockLdl& blocks) {
  if (layout.numColumnNodes() != numColumnNodes() || layout.numNodes() != numNodes()) {
    throw std::invalid_argument("KktAssembly::bind: layout of another system");
  }
  layout_ = &layout;
  blocks_ = &blocks;
  diagonalSlots_.clear();
  constantSlots_.clear();
  constantValues_.clear();
  shareSlots_.clear();
  shareSource_.clear();
  normalSlots_.clear();
  normalColumn_.clear();
  normalProduct_.clear();
  const int tailFirst = layout.tailFirst();
  // Filled in node order, which lets assemble() index it by column node and by rowNode().
  for (int node = 0; node < numNodes(); ++node) diagonalSlots_.push_back(slot(node, node));
  forEachConstant([&](int a, int b, double value) {
    // An entry is in the coupling when exactly one of its nodes lies in the tail. It does not
    // depend on the scaling, so it is written once here and left out of the lists that assemble()
    // replays.
    const bool coupling = std::min(layout.position(a), layout.position(b)) < tailFirst &&
                          std::max(layout.position(a), layout.position(b)) >= tailFirst;
    if (coupling) {
      *slot(a, b) += value;
      return;
    }
    constantSlots_.push_back(slot(a, b));
    constantValues_.push_back(value);
  });
  forEachEntry([&](int a, int b, int block, int i, int j, double product) {
    if (block >= 0) {
      shareSlots_.push_back(slot(a, b));
      // Column-major index within the share: entry (1, 2) of a block of dimension 3 lies 2 * 3 + 1
      // = 7 past its offset.
      shareSource_.push_back(shareOffset_[block] + j * shareDimension_[block] + i);
    } else {
      normalSlots_.push_back(slot(a, b));
      normalColumn_.push_back(i);
      normalProduct_.push_back(product);
    }
  });
}

// The scaling terms of the second-order blocks in forEachEntry's numbering:
// -H for those kept apart, A_k H^-1 A_k' for the eliminated ones.
void KktAssembly::updateScaling(const ConeProduct& cones) {
  for (std::size_t k = 0; k < normal_.size(); ++k) {
    normalHinv_[k] = cones.nonNegativeHinv(normal_[k]);
  }
  for (std::size_t a = 0; a < augmented_.size(); ++a) {
    // Nodes of second-order blocks keep 0 here, because their diagonal arrives with the share -H;
    // a value here would count it twice.
    double h = 0.0;
    if (augmentedCone_[a] == Kind::Free) h = cones.freeWeight();
    if (augmentedCone_[a] == Kind::NonNegative) h = cones.nonNegativeH(augmented_[a]);
    augmentedH_[a] = h;
  }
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
    // Kept in the block as well, since reduce() and recover() must apply the same H^-1 that went
    // into the matrix.
    e.hinv = cones.secondOrderHinv(e.cone);
    // Resizes and clears u, which is reused from block to block and summed into below.
    u.setZero(static_cast<int>(e.rows.size()));
    for (const EliminatedBlock::Entry& entry : e.entries) {
      u[entry.local] += entry.value * e.hinv.g[entry.col];
    }
    DenseMap m = share(secondOrder_.size() + k);
    // With u = A_k g complete, this forms 2 u u' - s A_k J A_k' in two steps; the first assigns
    // and so discards the share of the previous scaling.
    m.noalias() = -e.hinv.s * e.aJa;
    m.noalias() += 2.0 * u * u.transpose();
  }
}

void KktAssembly::assemble(double delta) const {
  if (blocks_ == nullptr) throw std::invalid_argument("KktAssembly::assemble: not bound");
  // The blocks must be cleared first because everything below adds: several normal columns and
  // shares can meet in one slot.
  blocks_->clearBlocks();
  for (std::size_t k = 0; k < constantSlots_.size(); ++k) *constantSlots_[k] += constantValues_[k];
  // Delta moves both diagonals away from zero, down for the column nodes and up for the rows. With
  // H = 4 and delta = 0.5 a column node receives -4.5.
  for (std::size_t a = 0; a < augmented_.size(); ++a) *diagonalSlots_[a] -= augmentedH_[a] + delta;
  for (int r = 0; r < numRows_; ++r) *diagonalSlots_[rowNode(r)] += delta;
  for (std::size_t k = 0; k < shareSlots_.size(); ++k) {
    *shareSlots_[k] += shareValues_[shareSource_[k]];
  }
  for (std::size_t k = 0; k < normalSlots_.size(); ++k) {
    *normalSlots_[k] += normalProduct_[k] * normalHinv_[normalColumn_[k]];
  }
}

// The normal columns and eliminated blocks folded into the rows.
void KktAssembly::reduce(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
                         Eigen::MatrixXd& positions) const {
  if (layout_ == nullptr) throw std::invalid_argument("KktAssembly::reduce: not bound");
  const int k = static_cast<int>(r1.cols());
  const int numAugmented = numColumnNodes();
  const int numNormal = static_cast<int>(normal_.size());
  // The eliminated equations -H dx + A'dy = r1 give dx = H^-1 (A'dy - r1). Put into the row
  // equations, this leaves A H^-1 r1 to be added to r2, first for the normal columns and then for
  // the eliminated blocks.
  Eigen::MatrixXd scaled(numNormal, k);
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numNormal; ++c) scaled(c, j) = normalHinv_[c] * r1(normal_[c], j);
  }
  Eigen::MatrixXd rowRhs = r2;
  addSparseProduct(normalA_, scaled, rowRhs);
  Eigen::VectorXd local(maxEliminatedSize_);
  for (const EliminatedBlock& e : eliminated_) {
    // A view into the shared scratch vector, cut to the size of this block.
    auto t = local.head(e.size);
    for (int j = 0; j < k; ++j) {
      applyInverseScaling(e.hinv, r1.col(j).segment(e.offset, e.size), t);
      for (const EliminatedBlock::Entry& entry : e.entries) {
        rowRhs(entry.row, j) += entry.value * t[entry.col];
      }
    }
  }
  // Column nodes take their part of r1 unchanged; both parts are written in the order of the
  // layout, not in node order.
  positions.resize(numNodes(), k);
  for (int j = 0; j < k; ++j) {
    for (int a = 0; a < numAugmented; ++a)
      positions(layout_->position(a), j) = r1(augmented_[a], j);
    for (int r = 0; r < numRows_; ++r) positions(layout_->position(rowNode(r)), j) = rowRhs(r, j);
  }
}

// The coordinates of the normal columns and eliminated blocks from dy.
void KktAssembly::recover(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& positions,
                          Eigen::MatrixXd& dx, Eigen::MatrixXd& dy) const {
  if (layout_ == nullptr) throw std::invalid_argument("KktAssembly::recover: not bound");
  const int k = static_cast<int>(r1.cols());
  const int numAugmented = numColumnNodes();
  const int numNormal = static_cast<int>(normal_.size());
  // The row part comes first, because all the eliminated coordinates are computed from dy.
  dy.resize(numRows_, k);
  for (int j = 0; j < k; ++j) {
    for (int r = 0; r < numRows_; ++r) dy(r, j) = positions(layout_->position(rowNode(r)), j);
  }
  Eigen::MatrixXd scaled;
  sparseTransposedProduct(normalA_, dy, scaled);
  dx.resize(numCols_, k);
  for (int j = 0; j < k; ++j) {
    for (int c = 0; c < numNormal; ++c) {
      // The eliminated equation solved for dx. With H^-1 = 0.5, A'dy = 3 and r1 = 1 this gives dx
      // = 1, and -H dx + A'dy = -2 + 3 returns r1.
      dx(normal_[c], j) = normalHinv_[c] * (scaled(c, j) - r1(normal_[c], j));
    }
    for (int a = 0; a < numAugmented; ++a)
      dx(augmented_[a], j) = positions(layout_->position(a), j);
  }
  Eigen::VectorXd local(maxEliminatedSize_);
  for (const EliminatedBlock& e : eliminated_) {
    auto q = local.head(e.size);
    for (int j = 0; j < k; ++j) {
      // Builds A_k'dy - r1 in the scratch vector; the assignment also overwrites what the previous
      // column left there.
      q = -r1.col(j).segment(e.offset, e.size);
      for (const EliminatedBlock::Entry& entry : e.entries) {
        q[entry.col] += entry.value * dy(entry.row, j);
      }
      applyInverseScaling(e.hinv, q, dx.col(j).segment(e.offset, e.size));
    }
  }
}

}  // namespace conic
