#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <vector>

namespace conic {

// A x and A'y for the Newton solves and the residuals of the iterate. The
// columns with many entries are held as a dense matrix and the rest as a
// sparse one: one pass over the dense columns serves both products, which
// is what they cost.
class ConstraintProducts {
 public:
  // denseColumns: the columns of A to hold densely, in the order kept.
  ConstraintProducts(const Eigen::SparseMatrix<double>& A, const std::vector<int>& denseColumns);

  // A x and A'y for every column of x and y.
  void multiplyBoth(const Eigen::MatrixXd& x, const Eigen::MatrixXd& y, Eigen::MatrixXd& ax,
                    Eigen::MatrixXd& aty) const;

 private:
  int numRows_;
  std::vector<int> denseColumns_;
  Eigen::SparseMatrix<double> sparseA_;  // A without the dense columns
  Eigen::MatrixXd denseA_;               // the dense columns
};

}  // namespace conic
