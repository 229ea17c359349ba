#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <cstddef>
#include <vector>

#include "conic/socp/KktPartition.h"

namespace conic {

// The quasidefinite matrix of the reduced Newton system, stored and factored
// by the blocks of a KktPartition: a dense LDL' per small component, one
// sparse LDL' for the large ones, and the tail through its Schur complement
// T - B' M^-1 B, formed from the coupling rows B and factored densely, so the
// dense columns never fill a sparse factor. Column nodes must have negative
// pivots and rows positive ones, as quasidefiniteness promises; a factor
// that finds otherwise has failed.
class BlockLdl {
 public:
  // The layout must outlive this object. links: the off-diagonal pattern as
  // node pairs, which sizes the sparse block.
  BlockLdl(const KktPartition& layout, const KktPartition::Links& links);

  // Where the entry (i, j) between positions i and j (lower or upper) is
  // stored, or null where the blocks hold none: the entry is zero by
  // structure. The storage stays in place for the object's life.
  double* slot(int i, int j);
  // Zeroes every block but the coupling: no scaling term joins a block to
  // the tail, so the coupling holds entries that are assembled once.
  void clearBlocks();
  // Factors the assembled matrix, the dense blocks in place; false on a zero,
  // non-finite or wrongly signed pivot.
  bool factor();
  // x <- M^-1 x in positions, column by column, for the matrix of the last
  // factor.
  void solveInPlace(Eigen::MatrixXd& x) const;

 private:
  using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

  bool pivotsHaveSigns(int first, int size) const;
  void eliminateCoupling(const KktPartition::Component& c);

  const KktPartition& layout_;
  int sparseFirst_;
  int sparseSize_;
  int tailFirst_;
  int tailSize_;
  // The dense blocks, each column-major at its offset of the arena.
  std::vector<double> arena_;
  std::vector<std::size_t> arenaOffset_;  // per component
  RowMatrix coupling_;                    // B
  RowMatrix couplingFactor_;              // L^-1 B
  RowMatrix scaledCoupling_;              // D^-1/2 L^-1 B of the components
  Eigen::MatrixXd tail_;                  // T
  Eigen::MatrixXd tailFactor_;            // LDL' of T - B' M^-1 B
  Eigen::SparseMatrix<double> sparse_;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>>
      sparseLdlt_;
  Eigen::VectorXd pivots_;  // per position
};

}  // namespace conic
