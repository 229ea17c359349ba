#pragma once

#include <Eigen/Core>
#include <vector>

namespace conic {

// The cone K = free^f x R_+^p x Q^{q1} x ... of the interior-point method, with
// its Jordan algebra and the Nesterov-Todd scaling of the current iterate.
// Second-order blocks are (t, w) with t >= |w|; rotated cones are mapped to
// these before they get here. Free coordinates carry no scaling: their dual
// slack is zero and they take no part in the complementarity products.
class ConeProduct {
 public:
  enum class Kind { Free, NonNegative, SecondOrder };
  struct Block {
    Kind kind;
    int offset;
    int size;
  };

  ConeProduct(std::vector<Block> blocks, int dimension);

  const std::vector<Block>& blocks() const { return blocks_; }
  int dimension() const { return dimension_; }
  // Number of cones counted by the barrier: one per non-negative coordinate
  // and one per second-order block.
  int degree() const { return degree_; }

  // e, the identity of the algebra (zero on free coordinates).
  Eigen::VectorXd identity() const;
  // Smallest a with u + a e in K (negative when u lies inside).
  double interiorShift(const Eigen::VectorXd& u) const;
  // Largest a with u + a d in K, for u in the interior; infinity if none.
  // Best called with u = lambda and the scaled direction, where u is central.
  double maxStep(const Eigen::VectorXd& u, const Eigen::VectorXd& d) const;

  // Nesterov-Todd scaling W with W x = W^-1 z = lambda for x, z in int K.
  void updateScaling(const Eigen::VectorXd& x, const Eigen::VectorXd& z);
  // W = I (and H = I on free coordinates), used to find a starting point.
  void setIdentityScaling();
  const Eigen::VectorXd& lambda() const { return lambda_; }
  // Weight of free coordinates in H = W^2: zero, or one under identity scaling.
  double freeWeight() const { return freeWeight_; }

  Eigen::VectorXd applyW(const Eigen::VectorXd& v) const;
  Eigen::VectorXd applyWinv(const Eigen::VectorXd& v) const;
  // H v = W^2 v, with the free weight on free coordinates.
  Eigen::VectorXd applyH(const Eigen::VectorXd& v) const;
  // H^-1 of a non-negative coordinate, and H of it.
  double nonNegativeHinv(int index) const;
  double nonNegativeH(int index) const;
  // H of second-order block number k as a dense matrix.
  Eigen::MatrixXd secondOrderH(int k) const;
  // H^-1 of second-order block number k as 2 g g' - s J, J = diag(1, -1, ...):
  // a diagonal and a rank-one term, exact from the scaling point.
  struct InverseScaling {
    Eigen::VectorXd g;
    double s;
  };
  InverseScaling secondOrderHinv(int k) const;

  // Jordan product u o v, and q with a o q = b for a in int K.
  Eigen::VectorXd product(const Eigen::VectorXd& u, const Eigen::VectorXd& v) const;
  Eigen::VectorXd divide(const Eigen::VectorXd& a, const Eigen::VectorXd& b) const;

 private:
  Eigen::VectorXd applyScaling(const Eigen::VectorXd& v, bool inverse) const;

  std::vector<Block> blocks_;
  int dimension_;
  int degree_ = 0;
  // Non-negative coordinates: sqrt(z/x). Second-order blocks: the unit
  // scaling point wbar (wbar' J wbar = 1) at the block's positions.
  Eigen::VectorXd w_;
  std::vector<double> eta_;  // per block; 1 for others
  Eigen::VectorXd lambda_;
  double freeWeight_ = 0.0;
};

}  // namespace conic
