/*
 * Ties a shape to its flattened elements; the public constructor refuses terms whose count differs
 * from the product of the dimensions.
 */
#include "conic/Expression.h"

#include <functional>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace conic {

Expression::Expression(std::vector<int> shape, std::shared_ptr<const LinearTerms> terms)
    : shape_(std::move(shape)), terms_(std::move(terms)) {
  if (!terms_) throw std::invalid_argument("terms: null");
  if (terms_->size() != getSize())
    throw std::invalid_argument("shape: does not match the number of elements");
}

// Leaves terms_ null, so linearTerms() gives null unless the subclass overrides it.
Expression::Expression(std::vector<int> shape) : shape_(std::move(shape)) {}

// An empty shape gives 1, the scalar's single element; {3, 4} gives 12.
int Expression::getSize() const {
  return std::accumulate(shape_.begin(), shape_.end(), 1, std::multiplies<int>());
}

}  // namespace conic
