#pragma once

#include <memory>
#include <vector>

namespace conic {

// One coefficient of a linear expression element: coef * (element `pos` of
// the model's variable `var`). A matrix variable of order n numbers its
// element (i, j) as i * n + j; (i, j) and (j, i) are the same unknown.
struct Term {
  int var;
  long long pos;
  double coef;
};

// The elements of a linear expression, flattened row-major: element e is
// constant[e] + sum of terms[start[e] .. start[e + 1]).
struct LinearTerms {
  std::vector<long long> start{0};
  std::vector<Term> terms;
  std::vector<double> constant;

  int size() const { return static_cast<int>(constant.size()); }
};

// A linear expression with a shape: {} for a scalar, {n} for a vector,
// {rows, cols} for a matrix. Variables and their views are expressions too.
class Expression {
 public:
  Expression(std::vector<int> shape, std::shared_ptr<const LinearTerms> terms);
  virtual ~Expression() = default;

  const std::vector<int>& getShape() const { return shape_; }
  int getSize() const;
  virtual std::shared_ptr<const LinearTerms> linearTerms() const { return terms_; }

 protected:
  explicit Expression(std::vector<int> shape);

 private:
  std::vector<int> shape_;
  std::shared_ptr<const LinearTerms> terms_;
};

}  // namespace conic
