#pragma once

#include <Eigen/Core>

namespace conic {

// LDL' without pivoting of a symmetric matrix held in the lower triangle of
// a, in place: afterwards the strict lower triangle holds the unit lower
// factor L and d the pivots. Quasidefinite matrices have this factorisation in
// every order, so no pivoting is needed. False on a zero or non-finite pivot.
bool factorLdl(Eigen::Ref<Eigen::MatrixXd> a, Eigen::Ref<Eigen::VectorXd> d);

// x <- L^-1 x and x <- L'^-1 x, column by column, for the unit lower factor
// of factorLdl. Plain column sweeps: the blocks are small, where blocked
// kernels cost more than they save.
void solveLower(const Eigen::Ref<const Eigen::MatrixXd>& factor, Eigen::Ref<Eigen::MatrixXd> x);
void solveLowerTransposed(const Eigen::Ref<const Eigen::MatrixXd>& factor,
                          Eigen::Ref<Eigen::MatrixXd> x);

// x <- (L D L')^-1 x.
void solveLdl(const Eigen::Ref<const Eigen::MatrixXd>& factor,
              const Eigen::Ref<const Eigen::VectorXd>& d, Eigen::Ref<Eigen::MatrixXd> x);

}  // namespace conic
