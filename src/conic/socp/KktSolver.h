#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <memory>

#include "conic/socp/BlockLdl.h"
#include "conic/socp/ConeProduct.h"
#include "conic/socp/ConstraintProducts.h"
#include "conic/socp/IterativeRefinement.h"
#include "conic/socp/KktAssembly.h"
#include "conic/socp/KktPartition.h"

namespace conic {

// Solves the Newton systems of the interior-point method,
//
//   [ -H  A' ] [dx]   [r1]
//   [  A  0  ] [dy] = [r2],     H = W^2 the scaling of the current iterate,
//
// through an LDL' factor of the quasidefinite reduced system that
// KktAssembly forms, laid out in blocks by KktPartition and factored by
// BlockLdl, with the products by ConstraintProducts. Iterative refinement on the whole Newton
// system, with residuals from A and the scaling alone, removes the regularisation and the rounding
// of the eliminated blocks again.
class KktSolver {
 public:
  // Non-negative and free columns with more than denseThreshold entries are
  // kept out of the normal matrix and of the components; a negative threshold
  // selects one from the row count.
  KktSolver(const Eigen::SparseMatrix<double>& A, const ConeProduct& cones, int denseThreshold);

  int numDenseColumns() const { return numDense_; }
  // A x and A'y for every column of x and y.
  void multiplyBoth(const Eigen::MatrixXd& x, const Eigen::MatrixXd& y, Eigen::MatrixXd& ax,
                    Eigen::MatrixXd& aty) const {
    products_.multiplyBoth(x, y, ax, aty);
  }

  using Products = NewtonProducts;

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
  void solveOnce(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2, Eigen::MatrixXd& dx,
                 Eigen::MatrixXd& dy) const;
  void newtonResidual(const Eigen::MatrixXd& r1, const Eigen::MatrixXd& r2,
                      const Eigen::MatrixXd& dx, const Eigen::MatrixXd& dy, Eigen::MatrixXd& e1,
                      Eigen::MatrixXd& e2, Products& products) const;

  int numCols_;
  KktAssembly assembly_;
  int numDense_;
  ConstraintProducts products_;
  // Built from the assembly's links, which only the constructor holds; the
  // blocks and the assembly keep pointers into them.
  std::unique_ptr<const KktPartition> partition_;
  std::unique_ptr<BlockLdl> blocks_;
  ConeProduct scaling_;  // at the last factor
};

}  // namespace conic
