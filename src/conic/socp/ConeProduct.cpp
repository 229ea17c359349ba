/*
 * Does the cone arithmetic of the interior-point iteration block by block, on vectors indexed by
 * position in the whole product. updateScaling or setIdentityScaling writes the scaling state w_,
 * eta_, freeWeight_ and lambda_, and applyW, applyWinv, applyH and the H and H^-1 accessors read
 * it, so one of the two must run first and again whenever the iterate moves. identity,
 * interiorShift, maxStep, product and divide use only their arguments and the block list. Free
 * blocks come out as zero everywhere but in applyH.
 */
#include "conic/socp/ConeProduct.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace conic {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// t^2 - |w|^2, formed as a product to keep accuracy near the boundary.
double jordanDeterminant(const Eigen::VectorXd& v, int offset, int size) {
  // For (5, 3, 4) the tail norm is 5 and the result 0 * 10 = 0, a point on the boundary. Callers
  // take roots of the result or divide by it, so they need strictly interior points.
  const double head = v[offset];
  const double tailNorm = v.segment(offset + 1, size - 1).norm();
  return (head - tailNorm) * (head + tailNorm);
}

// Largest a >= 0 with (u + a d) in the second-order cone, u interior. In the
// frame where u / sqrt(det u) is the identity, the direction becomes rho and
// e + a rho stays inside while a (|rho1| - rho0) <= 1.
double secondOrderStep(const Eigen::VectorXd& u, const Eigen::VectorXd& d, int offset, int size) {
  // With u = (1, 0) and d = (0, 1), rho0 is 0 and rho1 is 1, so the step is 1: u + d = (1, 1) just
  // touches the boundary.
  const double norm = std::sqrt(jordanDeterminant(u, offset, size));
  const double u0 = u[offset] / norm;
  const auto u1 = u.segment(offset + 1, size - 1) / norm;
  const auto d1 = d.segment(offset + 1, size - 1);
  const double rho0 = (u0 * d[offset] - u1.dot(d1)) / norm;
  const double factor = (rho0 + d[offset] / norm) / (u0 + 1.0);
  const double rho1 = (d1 / norm - factor * u1).norm();
  // rho1 <= rho0 means the direction itself lies in the cone, so no step along it ever leaves.
  return rho1 > rho0 ? 1.0 / (rho1 - rho0) : kInfinity;
}

}  // namespace

// eta_ is sized from blocks_, not from the moved-from argument, which relies on blocks_ being
// declared first. The ones in w_ are no unit scaling point for a second-order block with a tail,
// so a scaling must be set before use.
ConeProduct::ConeProduct(std::vector<Block> blocks, int dimension)
    : blocks_(std::move(blocks)),
      dimension_(dimension),
      w_(Eigen::VectorXd::Ones(dimension)),
      eta_(blocks_.size(), 1.0),
      lambda_(Eigen::VectorXd::Zero(dimension)) {
  // Three non-negative coordinates and one second-order block of size 4 give degree 4, while free
  // blocks add nothing.
  for (const Block& block : blocks_) {
    if (block.kind == Kind::NonNegative) degree_ += block.size;
    if (block.kind == Kind::SecondOrder) degree_ += 1;
  }
}

Eigen::VectorXd ConeProduct::identity() const {
  Eigen::VectorXd e = Eigen::VectorXd::Zero(dimension_);
  for (const Block& block : blocks_) {
    if (block.kind == Kind::NonNegative) e.segment(block.offset, block.size).setOnes();
    if (block.kind == Kind::SecondOrder) e[block.offset] = 1.0;
  }
  return e;
}

// The worst block decides: non-negative (2, -3) needs 3, second-order (1, 3, 4) needs 5 - 1 = 4,
// so the shift is 4. With free blocks alone it stays minus infinity.
double ConeProduct::interiorShift(const Eigen::VectorXd& u) const {
  double shift = -kInfinity;
  for (const Block& block : blocks_) {
    // minCoeff needs at least one entry, hence the size test.
    if (block.kind == Kind::NonNegative && block.size > 0) {
      shift = std::max(shift, -u.segment(block.offset, block.size).minCoeff());
    } else if (block.kind == Kind::SecondOrder) {
      shift = std::max(shift, u.segment(block.offset + 1, block.size - 1).norm() - u[block.offset]);
    }
  }
  return shift;
}

double ConeProduct::maxStep(const Eigen::VectorXd& u, const Eigen::VectorXd& d) const {
  double step = kInfinity;
  for (const Block& block : blocks_) {
    if (block.kind == Kind::NonNegative) {
      for (int i = block.offset; i < block.offset + block.size; ++i) {
        // Only a falling coordinate limits the step: u = 2 and d = -4 give 0.5.
        if (d[i] < 0.0) step = std::min(step, -u[i] / d[i]);
      }
    } else if (block.kind == Kind::SecondOrder) {
      step = std::min(step, secondOrderStep(u, d, block.offset, block.size));
    }
  }
  return step;
}

// x and z must be strictly interior, or the roots and quotients below are not finite.
void ConeProduct::updateScaling(const Eigen::VectorXd& x, const Eigen::VectorXd& z) {
  freeWeight_ = 0.0;
  for (std::size_t k = 0; k < blocks_.size(); ++k) {
    const Block& block = blocks_[k];
    const int o = block.offset;
    const int n = block.size;
    if (block.kind == Kind::NonNegative) {
      // For x = 4 and z = 9, w is 1.5, and both W x and W^-1 z equal 6.
      for (int i = o; i < o + n; ++i) w_[i] = std::sqrt(z[i] / x[i]);
    } else if (block.kind == Kind::SecondOrder) {
      const double xDet = jordanDeterminant(x, o, n);
      const double zDet = jordanDeterminant(z, o, n);
      // Both points are scaled to determinant one, so w_ holds only the direction of the scaling
      // and eta_ its size.
      Eigen::VectorXd xBar = x.segment(o, n) / std::sqrt(xDet);
      const Eigen::VectorXd zBar = z.segment(o, n) / std::sqrt(zDet);
      const double gamma = std::sqrt((1.0 + xBar.dot(zBar)) / 2.0);
      // The flip must follow gamma, which needs the plain dot product. Dividing the sum by 2 gamma
      // then gives wbar determinant one again.
      xBar.tail(n - 1) *= -1.0;
      w_.segment(o, n) = (zBar + xBar) / (2.0 * gamma);
      eta_[k] = std::pow(zDet / xDet, 0.25);
    }
  }
  // Comes last because applyW reads the w_ and eta_ just written.
  lambda_ = applyW(x);
}

void ConeProduct::setIdentityScaling() {
  w_.setOnes();
  for (std::size_t k = 0; k < blocks_.size(); ++k) {
    eta_[k] = 1.0;
    if (blocks_[k].kind == Kind::SecondOrder) {
      // wbar = (1, 0, ...) with eta = 1 makes both W and H the identity; the ones set above would
      // not.
      w_.segment(blocks_[k].offset + 1, blocks_[k].size - 1).setZero();
    }
  }
  freeWeight_ = 1.0;
  lambda_ = identity();
}

Eigen::VectorXd ConeProduct::applyScaling(const Eigen::VectorXd& v, bool inverse) const {
  Eigen::VectorXd out = Eigen::VectorXd::Zero(dimension_);
  for (std::size_t k = 0; k < blocks_.size(); ++k) {
    const Block& block = blocks_[k];
    const int o = block.offset;
    const int n = block.size;
    if (block.kind == Kind::NonNegative && inverse) {
      out.segment(o, n) = v.segment(o, n).cwiseQuotient(w_.segment(o, n));
    } else if (block.kind == Kind::NonNegative) {
      out.segment(o, n) = v.segment(o, n).cwiseProduct(w_.segment(o, n));
    } else if (block.kind == Kind::SecondOrder) {
      // W = eta [w0 w1'; w1 I + w1 w1'/(1 + w0)]; W^-1 flips the sign of w1.
      const double sign = inverse ? -1.0 : 1.0;
      const double w0 = w_[o];
      const auto w1 = w_.segment(o + 1, n - 1);
      const auto v1 = v.segment(o + 1, n - 1);
      const double w1v1 = w1.dot(v1);
      // Inverting takes both changes: the sign of w1 and the reciprocal of eta. The divisor 1 + w0
      // below is at least 2, since a unit scaling point has w0 >= 1.
      const double scale = inverse ? 1.0 / eta_[k] : eta_[k];
      out[o] = scale * (w0 * v[o] + sign * w1v1);
      out.segment(o + 1, n - 1) = scale * (v1 + (sign * v[o] + w1v1 / (1.0 + w0)) * w1);
    }
  }
  return out;
}

Eigen::VectorXd ConeProduct::applyW(const Eigen::VectorXd& v) const {
  return applyScaling(v, false);
}

Eigen::VectorXd ConeProduct::applyWinv(const Eigen::VectorXd& v) const {
  return applyScaling(v, true);
}

Eigen::VectorXd ConeProduct::applyH(const Eigen::VectorXd& v) const {
  // The vector starts uninitialised, so the blocks must cover every position.
  Eigen::VectorXd out(dimension_);
  for (std::size_t k = 0; k < blocks_.size(); ++k) {
    const Block& block = blocks_[k];
    const auto in = v.segment(block.offset, block.size);
    auto result = out.segment(block.offset, block.size);
    if (block.kind == Kind::Free) {
      result = freeWeight_ * in;
    } else if (block.kind == Kind::NonNegative) {
      result = in.cwiseProduct(w_.segment(block.offset, block.size).cwiseAbs2());
    } else {
      // H = eta^2 (2 wbar wbar' - J) in one pass.
      const auto w = w_.segment(block.offset, block.size);
      const double eta2 = eta_[k] * eta_[k];
      result = eta2 * (2.0 * w.dot(in) * w + in);
      // -J in equals in with its head negated: the line above added in whole, so twice the head
      // comes off here.
      result[0] -= 2.0 * eta2 * in[0];
    }
  }
  return out;
}

// index is a position in the whole vector and must belong to a non-negative block; elsewhere w_
// does not hold sqrt(z/x).
double ConeProduct::nonNegativeHinv(int index) const { return 1.0 / (w_[index] * w_[index]); }

double ConeProduct::nonNegativeH(int index) const { return w_[index] * w_[index]; }

Eigen::MatrixXd ConeProduct::secondOrderH(int k) const {
  // H = eta^2 (2 wbar wbar' - J).
  const Block& block = blocks_[k];
  // k counts blocks of every kind, as in blocks(), not just second-order ones.
  const Eigen::VectorXd w = w_.segment(block.offset, block.size);
  Eigen::MatrixXd h = 2.0 * w * w.transpose();
  // Adding the identity and taking 2 off the first entry adds -J.
  h.diagonal().array() += 1.0;
  h(0, 0) -= 2.0;
  return eta_[k] * eta_[k] * h;
}

ConeProduct::InverseScaling ConeProduct::secondOrderHinv(int k) const {
  // W^-1 is W with the sign of wbar's tail flipped, so H^-1 = (2 v v' - J) /
  // eta^2 with v = J wbar.
  const Block& block = blocks_[k];
  // Dividing wbar by eta puts the factor 1 / eta^2 inside g g', so only the J term needs s.
  InverseScaling hinv{w_.segment(block.offset, block.size) / eta_[k], 1.0 / (eta_[k] * eta_[k])};
  hinv.g.tail(block.size - 1) *= -1.0;
  return hinv;
}

Eigen::VectorXd ConeProduct::product(const Eigen::VectorXd& u, const Eigen::VectorXd& v) const {
  Eigen::VectorXd out = Eigen::VectorXd::Zero(dimension_);
  for (const Block& block : blocks_) {
    const int o = block.offset;
    const int n = block.size;
    if (block.kind == Kind::NonNegative) {
      out.segment(o, n) = u.segment(o, n).cwiseProduct(v.segment(o, n));
    } else if (block.kind == Kind::SecondOrder) {
      // The head is the full dot product, the tail a cross-weighted sum: (2, 1) o (1, 1) = (3, 3).
      out[o] = u.segment(o, n).dot(v.segment(o, n));
      out.segment(o + 1, n - 1) = u[o] * v.segment(o + 1, n - 1) + v[o] * u.segment(o + 1, n - 1);
    }
  }
  return out;
}

Eigen::VectorXd ConeProduct::divide(const Eigen::VectorXd& a, const Eigen::VectorXd& b) const {
  Eigen::VectorXd out = Eigen::VectorXd::Zero(dimension_);
  for (const Block& block : blocks_) {
    const int o = block.offset;
    const int n = block.size;
    if (block.kind == Kind::NonNegative) {
      out.segment(o, n) = b.segment(o, n).cwiseQuotient(a.segment(o, n));
    } else if (block.kind == Kind::SecondOrder) {
      const auto a1 = a.segment(o + 1, n - 1);
      // Eliminating the tail from a o q = b leaves one equation for the head. For a = (2, 1) and b
      // = (3, 3), head is (6 - 3) / 3 = 1 and the tail (3 - 1) / 2 = 1. a must be interior, which
      // keeps both divisors positive.
      const double head =
          (a[o] * b[o] - a1.dot(b.segment(o + 1, n - 1))) / jordanDeterminant(a, o, n);
      out[o] = head;
      out.segment(o + 1, n - 1) = (b.segment(o + 1, n - 1) - head * a1) / a[o];
    }
  }
  return out;
}

}  // namespace conic
