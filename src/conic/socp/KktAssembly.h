#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <vector>

#include "conic/socp/BlockLdl.h"
#include "conic/socp/ConeProduct.h"
#include "conic/socp/KktPartition.h"

namespace conic {

// The reduced Newton system
//
//   [ -(H_a + d)  A_a'                 ]
//   [  A_a        A_n H_n^-1 A_n' + d  ]
//
// of the interior-point method: which columns of A are eliminated, the
// matrix written into the blocks of its factor, and the right-hand sides
// reduced to it and the full solution recovered from its one.
//
// Sparse non-negative columns (n) are eliminated into the normal matrix,
// where H^-1 is a diagonal formed accurately. So are second-order blocks
// whose columns touch no more rows than the block has coordinates: their
// H^-1 is a diagonal and a rank-one term, both exact from the scaling point,
// and their share of the normal matrix is no larger than H itself; this
// halves the blocks of the bundle master problem. Other second-order blocks,
// free coordinates and non-negative columns with many entries (a) stay as
// unknowns of their own, the column nodes; those non-negative and free
// columns with more than denseThreshold entries are the dense ones.
class KktAssembly {
 public:
  KktAssembly(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones, int denseThreshold);

  int numColumnNodes() const { return static_cast<int>(augmented_.size()); }
  int numRows() const { return numRows_; }
  const std::vector<bool>& denseNodes() const { return augmentedDense_; }
  // The columns of A of the dense nodes, in node order.
  std::vector<int> denseColumns() const;
  // The columns in the normal matrix.
  const std::vector<int>& normalColumns() const { return normal_; }
  // Every off-diagonal pair of nodes the reduced matrix may fill.
  KktPartition::Links links() const;

  // Records where every entry goes in blocks laid out by `layout`; both must
  // outlive this object, and must come from this object's nodes and links.
  void bind(const KktPartition& layout, BlockLdl& blocks);
  // Takes the scaling held by the cones: H^-1 of the normal columns, the
  // shares of the second-order blocks and H of the column nodes.
  void updateScaling(const ConeProduct& cones);
  // Writes the matrix with regularisation delta into the bound blocks.
  void assemble(double delta) const;
  // The right-hand side of the reduced system, in positions, for every
  // column of (r1, r2).
  void reduce(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
              Eigen::MatrixXd& positions) const;
  // The solution of the full system from (r1, r2) and that of the reduced
  // one in positions.
  void recover(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& positions, Eigen::MatrixXd& dx,
               Eigen::MatrixXd& dy) const;

 private:
  struct SecondOrderBlock {
    int cone;       // index into the cones' blocks
    int firstNode;  // its coordinates are consecutive column nodes
    int size;
  };
  // A second-order block in the normal matrix. With H^-1 = 2 g g' - s J its
  // share is 2 u u' - s A_k J A_k', u = A_k g, A_k its columns on its rows.
  struct EliminatedBlock {
    struct Entry {
      int row;
      int local;  // index into rows
      int col;    // within the block
      double value;
    };
    int cone;
    int offset;  // first column
    int size;
    std::vector<int> rows;                                     // ascending
    std::vector<Entry> entries;                                // of A_k
    Eigen::MatrixXd aJa;                                       // A_k J A_k'
    ConeProduct::InverseScaling hinv{Eigen::VectorXd(), 0.0};  // at the last update
  };

  bool eliminateSecondOrder(int cone, const ConeProduct::Block& block);
  template <typename Visit>
  void forEachEntry(Visit visit) const;
  template <typename Visit>
  void forEachConstant(Visit visit) const;
  int rowNode(int row) const { return static_cast<int>(augmented_.size()) + row; }
  int numNodes() const { return static_cast<int>(augmented_.size()) + numRows_; }
  double* slot(int nodeA, int nodeB) const;

  const Eigen::SparseMatrix<double>& A_;
  int numRows_;
  int numCols_;
  std::vector<int> augmented_;  // column node -> column
  std::vector<ConeProduct::Kind> augmentedCone_;
  std::vector<bool> augmentedDense_;
  std::vector<SecondOrderBlock> secondOrder_;
  std::vector<EliminatedBlock> eliminated_;
  int maxEliminatedSize_ = 0;
  std::vector<int> normal_;              // columns in the normal matrix
  Eigen::SparseMatrix<double> normalA_;  // their columns of A

  const KktPartition* layout_ = nullptr;
  BlockLdl* blocks_ = nullptr;
  std::vector<double*> diagonalSlots_;  // per node
  std::vector<double*> constantSlots_;  // constants outside the coupling
  std::vector<double> constantValues_;
  // The entries that change with the scaling, flattened from forEachEntry
  // once: a share entry takes its value from shareValues_, a normal-column
  // entry is its coefficient product times H^-1 of its column.
  std::vector<double*> shareSlots_;
  std::vector<int> shareSource_;
  std::vector<double*> normalSlots_;
  std::vector<int> normalColumn_;
  std::vector<double> normalProduct_;

  // At the last update: the shares of the second-order blocks, block after
  // block, each a column-major square of its dimension; H^-1 of the normal
  // columns; H of the column nodes.
  std::vector<double> shareValues_;
  std::vector<int> shareOffset_;
  std::vector<int> shareDimension_;
  Eigen::VectorXd normalHinv_;
  std::vector<double> augmentedH_;
};

}  // namespace conic
