#pragma once

#include <memory>
#include <vector>

#include "conic/Expression.h"

namespace conic {

class Matrix;

// Building linear expressions. Variables and views are expressions, so each
// operation takes them as well.
class Expr {
 public:
  // sum over (i, j) of M(i, j) * e(i, j); e has M's shape (a vector of
  // length rows * cols also fits). A scalar.
  static std::shared_ptr<Expression> dot(const std::shared_ptr<Matrix>& m,
                                         const std::shared_ptr<Expression>& e);
  // Matrix product M * e with e a vector (length cols) or a matrix
  // (cols x c); a scalar e scales M instead.
  static std::shared_ptr<Expression> mul(const std::shared_ptr<Matrix>& m,
                                         const std::shared_ptr<Expression>& e);
  // Matrix product e * M with e a matrix (rows x ...) or a vector taken as
  // one row; a scalar e scales M instead.
  static std::shared_ptr<Expression> mul(const std::shared_ptr<Expression>& e,
                                         const std::shared_ptr<Matrix>& m);
  static std::shared_ptr<Expression> mul(double factor, const std::shared_ptr<Expression>& e);
  // Element by element; both sides have the same number of elements.
  static std::shared_ptr<Expression> add(const std::shared_ptr<Expression>& a,
                                         const std::shared_ptr<Expression>& b);
  static std::shared_ptr<Expression> add(const std::vector<std::shared_ptr<Expression>>& terms);
  static std::shared_ptr<Expression> sub(const std::shared_ptr<Expression>& a,
                                         const std::shared_ptr<Expression>& b);
  static std::shared_ptr<Expression> neg(const std::shared_ptr<Expression>& e);
  // Sum of all elements, a scalar.
  static std::shared_ptr<Expression> sum(const std::shared_ptr<Expression>& e);
  static std::shared_ptr<Expression> constTerm(const std::shared_ptr<Matrix>& m);
  static std::shared_ptr<Expression> constTerm(double value);
  static std::shared_ptr<Expression> constTerm(const std::vector<double>& values);
};

}  // namespace conic
