#include "conic/socp/DenseLdl.h"

#include <cmath>

namespace conic {

bool factorLdl(Eigen::Ref<Eigen::MatrixXd> a, Eigen::Ref<Eigen::VectorXd> d) {
  const Eigen::Index n = a.rows();
  Eigen::VectorXd scaled(n);
  for (Eigen::Index j = 0; j < n; ++j) {
    // Left-looking: column j of L from the finished columns before it.
    scaled.head(j) = a.row(j).head(j).transpose().cwiseProduct(d.head(j));
    a.col(j).tail(n - j).noalias() -= a.bottomLeftCorner(n - j, j) * scaled.head(j);
    d[j] = a(j, j);
    if (d[j] == 0.0 || !std::isfinite(d[j])) return false;
    a.col(j).tail(n - j - 1) /= d[j];
  }
  return true;
}

void solveLower(const Eigen::Ref<const Eigen::MatrixXd>& factor, Eigen::Ref<Eigen::MatrixXd> x) {
  const Eigen::Index n = x.rows();
  for (Eigen::Index c = 0; c < x.cols(); ++c) {
    auto v = x.col(c);
    for (Eigen::Index j = 0; j + 1 < n; ++j) {
      v.tail(n - j - 1) -= v[j] * factor.col(j).tail(n - j - 1);
    }
  }
}

void solveLowerTransposed(const Eigen::Ref<const Eigen::MatrixXd>& factor,
                          Eigen::Ref<Eigen::MatrixXd> x) {
  const Eigen::Index n = x.rows();
  for (Eigen::Index c = 0; c < x.cols(); ++c) {
    auto v = x.col(c);
    for (Eigen::Index j = n - 2; j >= 0; --j) {
      v[j] -= factor.col(j).tail(n - j - 1).dot(v.tail(n - j - 1));
    }
  }
}

void solveLdl(const Eigen::Ref<const Eigen::MatrixXd>& factor,
              const Eigen::Ref<const Eigen::VectorXd>& d, Eigen::Ref<Eigen::MatrixXd> x) {
  solveLower(factor, x);
  x.array().colwise() /= d.array();
  solveLowerTransposed(factor, x);
}

}  // namespace conic
