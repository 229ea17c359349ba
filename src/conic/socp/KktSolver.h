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
// through one sparse LDL' factor of the quasidefinite matrix
//
//   [ -(H_a + d)  A_a'                 ]
//   [  A_a        A_n H_n^-1 A_n' + d  ].
//
// Sparse non-negative columns (n) are eliminated into the normal matrix,
// where H^-1 is a diagonal formed accurately. Second-order blocks, free
// coordinates and non-negative columns with many entries (a) stay as unknowns
// of their own: near the boundary H^-1 of a second-order block spans many
// orders of magnitude and forming it would lose the direction that keeps the
// step inside the cone, while H itself keeps it.
//
// The dense columns come last in the elimination order so they never fill the
// sparse part, and rows that only they touch come after them so no pivot is a
// bare regulariser. Iterative refinement removes the regularisation d again.
class KktSolver {
 public:
  // Non-negative columns with more than denseThreshold entries are kept out of
  // the normal matrix; a negative threshold selects one from the row count.
  KktSolver(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones, int denseThreshold);

  int numDenseColumns() const { return numDense_; }

  // Factors for the scaling currently held by the cones; false on failure.
  bool factor(const ConeProduct& cones);
  void solve(const Eigen::VectorXd& r1, const Eigen::VectorXd& r2, Eigen::VectorXd& dx,
             Eigen::VectorXd& dy) const;

 private:
  enum class NodeKind { Free, Dense, SecondOrder };
  struct SecondOrderBlock {
    int cone;       // index into the cones' blocks
    int firstNode;  // its coordinates are consecutive augmented nodes
    int size;
  };

  void classifyColumns(const ConeProduct& cones, int denseThreshold);
  template <typename Visit>
  void forEachEntry(Visit visit) const;
  std::vector<int> eliminationOrder(const std::vector<std::vector<int>>& neighbours) const;
  void buildMatrix();
  int position(int nodeA, int nodeB) const;
  bool factorWith(const ConeProduct& cones, double delta);
  Eigen::VectorXd refinedSolve(const Eigen::VectorXd& rhs) const;
  Eigen::VectorXd applyHinv(const Eigen::VectorXd& v) const;
  int rowNode(int row) const { return static_cast<int>(augmented_.size()) + row; }

  const Eigen::SparseMatrix<double>& A_;
  int numRows_;
  int numCols_;
  int numDense_ = 0;
  std::vector<int> augmented_;  // augmented node -> column
  std::vector<NodeKind> augmentedKind_;
  std::vector<SecondOrderBlock> secondOrder_;
  std::vector<int> normal_;         // columns in the normal matrix
  std::vector<int> pairPositions_;  // value positions, in forEachEntry order
  std::vector<int> newIndex_;       // node -> position in the factor
  std::vector<int> diagonal_;       // node -> value position of its diagonal
  std::vector<double> baseValues_;  // the constant A_a entries
  Eigen::SparseMatrix<double> matrix_;
  Eigen::VectorXd regularization_;  // the diagonal added to matrix_, +-d
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>>
      ldlt_;
  Eigen::VectorXd normalHinv_;  // H^-1 of the normal columns at the last factor
};

}  // namespace conic
