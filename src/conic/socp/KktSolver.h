#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <vector>

#include "conic/socp/ConeProduct.h"

namespace conic {

// Solves the Newton systems of the interior-point method,
//
//   [ -H  A' ] [dx]   [r1]
//   [  A  0  ] [dy] = [r2],     H = W^2 the scaling of the current iterate,
//
// through an LDL' factor of the quasidefinite matrix
//
//   [ -(H_a + d)  A_a'                 ]
//   [  A_a        A_n H_n^-1 A_n' + d  ].
//
// Sparse non-negative columns (n) are eliminated into the normal matrix,
// where H^-1 is a diagonal formed accurately. So are second-order blocks
// whose columns touch no more rows than the block has coordinates: their
// H^-1 is a diagonal and a rank-one term, both exact from the scaling point,
// and their share of the normal matrix is no larger than H itself; this
// halves the blocks of the bundle master problem. Other second-order blocks,
// free coordinates and non-negative columns with many entries (a) stay as
// unknowns of their own.
//
// The factor is built by blocks. The dense columns and the rows that only
// they touch form the tail. Without the tail the matrix falls apart into
// connected components (one per cone in the bundle master problem); small
// components get a dense LDL' each, large ones share one sparse LDL'. The
// tail enters through its Schur complement T - B' M^-1 B, formed from the
// rows that meet it (ordered last within their component) and factored
// densely, so the dense columns never fill a sparse factor. Iterative
// refinement on the whole Newton system, with residuals from A and the
// scaling alone, removes the regularisation d and the rounding of the
// eliminated blocks again.
class KktSolver {
 public:
  // Non-negative and free columns with more than denseThreshold entries are
  // kept out of the normal matrix and of the components; a negative threshold
  // selects one from the row count.
  KktSolver(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones, int denseThreshold);

  int numDenseColumns() const { return numDense_; }
  // A x and A'y for every column of x and y, the dense columns taken as a
  // dense matrix: one pass over them serves both products, which is what
  // they cost.
  void multiplyBoth(const Eigen::MatrixXd& x, const Eigen::MatrixXd& y, Eigen::MatrixXd& ax,
                    Eigen::MatrixXd& aty) const;

  // A dx and A'dy of a solution, which the residual of the solve's last
  // pass has formed anyway.
  struct Products {
    Eigen::MatrixXd ax, aty;
  };

  // Factors for the scaling currently held by the cones; false on failure.
  bool factor(const ConeProduct& cones);
  void solve(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2, Eigen::VectorXd& dx,
             Eigen::VectorXd& dy, double enough = 0.0, Products* products = nullptr) const;
  // Solves for every column of (r1, r2): the right-hand sides share each pass
  // through the factor and the dense matrices, which bounds the cost of a
  // solve, so two together take little more than one.
  // Refinement stops at a residual of `enough` if that is above the rounding
  // level: a caller that needs no more accuracy than that saves passes.
  void solveColumns(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, Eigen::MatrixXd& dx,
                    Eigen::MatrixXd& dy, double enough = 0.0, Products* products = nullptr) const;

 private:
  struct SecondOrderBlock {
    int cone;       // index into the cones' blocks
    int firstNode;  // its coordinates are consecutive augmented nodes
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
    ConeProduct::InverseScaling hinv{Eigen::VectorXd(), 0.0};  // at the last factor
  };
  // A dense diagonal block: positions [first, first + size), the last
  // `coupled` of them meeting the tail, stored column-major at arena offset.
  struct Component {
    int first;
    int size;
    int coupled;
    std::size_t arena;
  };

  void classifyColumns(const ConeProduct& cones, int denseThreshold);
  bool eliminateSecondOrder(int cone, const ConeProduct::Block& block);
  void splitDenseColumns();
  void buildNormalColumns();
  template <typename Visit>
  void forEachEntry(Visit visit) const;
  template <typename Visit>
  void forEachConstant(Visit visit) const;
  std::vector<std::vector<int>> sparseNeighbours(const std::vector<bool>& keep) const;
  std::vector<int> minimumDegreeRanks(const std::vector<bool>& keep) const;
  std::vector<std::vector<int>> sparseComponents(std::vector<bool>& isolated) const;
  void arrange();
  void placeComponents(const std::vector<std::vector<int>>& components,
                       const std::vector<bool>& coupled);
  void buildSparseBlock();
  void buildSlots();
  double* slot(int nodeA, int nodeB);
  void updateShares(const ConeProduct& cones);
  bool factorWith(const ConeProduct& cones, double delta);
  bool factorBlocks();
  bool pivotsHaveSigns(int first, int size) const;
  void eliminateCoupling(const Component& c);
  void solveInPlace(Eigen::MatrixXd& x) const;
  void solveOnce(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, Eigen::MatrixXd& dx,
                 Eigen::MatrixXd& dy) const;
  void newtonResidual(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
                      const Eigen::MatrixXd& dx, const Eigen::MatrixXd& dy, Eigen::MatrixXd& e1,
                      Eigen::MatrixXd& e2, Products& products) const;
  int rowNode(int row) const { return static_cast<int>(augmented_.size()) + row; }
  bool isDenseNode(int node) const {
    return node < static_cast<int>(augmented_.size()) && augmentedDense_[node];
  }
  int numNodes() const { return static_cast<int>(augmented_.size()) + numRows_; }

  const Eigen::SparseMatrix<double>& A_;
  int numRows_;
  int numCols_;
  int numDense_ = 0;
  std::vector<int> augmented_;  // augmented node -> column
  std::vector<ConeProduct::Kind> augmentedCone_;
  std::vector<bool> augmentedDense_;
  std::vector<SecondOrderBlock> secondOrder_;
  std::vector<EliminatedBlock> eliminated_;
  int maxEliminatedSize_ = 0;
  Eigen::SparseMatrix<double> sparseA_;  // A without the dense columns
  Eigen::MatrixXd denseA_;               // the dense columns
  std::vector<int> denseColumns_;
  std::vector<int> normal_;              // columns in the normal matrix
  Eigen::SparseMatrix<double> normalA_;  // their columns of A

  // Positions: dense components, then the sparse block, then the tail.
  std::vector<int> newIndex_;  // node -> position
  std::vector<int> nodeAt_;    // position -> node
  std::vector<Component> components_;
  std::vector<int> componentOf_;  // position -> component, -1 outside them
  int sparseFirst_ = 0;
  int sparseSize_ = 0;
  int tailFirst_ = 0;
  int tailSize_ = 0;
  // Rows of the coupling matrix: the coupled positions of the components,
  // then every position of the sparse block.
  std::vector<int> couplingPosition_;
  std::vector<int> couplingOf_;  // position -> coupling row, -1 if none

  // The assembled matrix, factored in place where it is dense, and the slot
  // of every entry in the assembled storage. The coupling B holds only
  // entries of A: no scaling term joins a block to the tail, so it is
  // assembled once.
  using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  std::vector<double> arena_;
  RowMatrix coupling_;        // B
  RowMatrix couplingFactor_;  // L^-1 B
  RowMatrix scaledCoupling_;  // D^-1/2 L^-1 B of the components
  int componentCouplingRows_ = 0;
  Eigen::MatrixXd tail_;        // T
  Eigen::MatrixXd tailFactor_;  // LDL' of T - B' M^-1 B
  Eigen::SparseMatrix<double> sparse_;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>>
      sparseLdlt_;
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
  Eigen::VectorXd pivots_;  // per position

  // The shares of the second-order blocks at the last factor, block after
  // block, each a column-major square of its dimension.
  std::vector<double> shareValues_;
  std::vector<int> shareOffset_;
  std::vector<int> shareDimension_;
  ConeProduct scaling_;         // at the last factor
  Eigen::VectorXd normalHinv_;  // H^-1 of the normal columns at the last factor
};

}  // namespace conic
