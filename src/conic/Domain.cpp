/*
 * Builds the descriptions of where variables live and what constraints demand. Each factory checks
 * its arguments where it has a rule for them, then passes a kind, a size and right-hand-side
 * values to the one private constructor. Size -1 leaves the element count to whatever the domain
 * is applied to. Free and cone domains carry no values.
 */
#include "conic/Domain.h"

#include <stdexcept>
#include <utility>

#include "conic/Matrix.h"

namespace conic {

namespace {

// Zero is accepted. Negative sizes are refused because -1 already means an open size.
int checkedSize(int size) {
  if (size < 0) throw std::invalid_argument("size: negative domain size");
  return size;
}

// Spreads the stored entries over a row-major array, leaving 0 where the matrix has none. In a 2 x
// 3 matrix, entry (1, 2) goes to index 1 * 3 + 2 = 5.
std::vector<double> denseValues(const std::shared_ptr<Matrix>& m) {
  if (!m) throw std::invalid_argument("values: null matrix");
  std::vector<double> values(std::size_t(m->numRows()) * m->numColumns(), 0.0);
  for (int i = 0; i < m->numRows(); ++i)
    for (long long t = m->rowBegin(i); t < m->rowEnd(i); ++t)
      values[std::size_t(i) * m->numColumns() + m->entries()[t].col] = m->entries()[t].value;
  return values;
}

}  // namespace

// Does no checking of its own, and being private it is out of reach for std::make_shared, hence
// the explicit `new` in the factories.
Domain::Domain(Kind kind, int size, std::vector<double> values)
    : kind_(kind), size_(size), values_(std::move(values)) {}

std::shared_ptr<Domain> Domain::unbounded() {
  return std::shared_ptr<Domain>(new Domain(Kind::Free, -1, {}));
}

std::shared_ptr<Domain> Domain::unbounded(int size) {
  return std::shared_ptr<Domain>(new Domain(Kind::Free, checkedSize(size), {}));
}

std::shared_ptr<Domain> Domain::equalsTo(double value) {
  return std::shared_ptr<Domain>(new Domain(Kind::EqualsTo, -1, {value}));
}

std::shared_ptr<Domain> Domain::equalsTo(const std::vector<double>& values) {
  return std::shared_ptr<Domain>(new Domain(Kind::EqualsTo, int(values.size()), values));
}

std::shared_ptr<Domain> Domain::equalsTo(const std::shared_ptr<Matrix>& values) {
  std::vector<double> dense = denseValues(values);
  // The size is read before the call because argument evaluation order is unspecified: the vector
  // could already be moved from.
  int size = int(dense.size());
  return std::shared_ptr<Domain>(new Domain(Kind::EqualsTo, size, std::move(dense)));
}

std::shared_ptr<Domain> Domain::greaterThan(double value) {
  return std::shared_ptr<Domain>(new Domain(Kind::GreaterThan, -1, {value}));
}

// One value serves all `size` elements, since rhs broadcasts a single value.
std::shared_ptr<Domain> Domain::greaterThan(double value, int size) {
  return std::shared_ptr<Domain>(new Domain(Kind::GreaterThan, checkedSize(size), {value}));
}

// A vector fixes the size even at length 1, unlike the scalar overload, which leaves it open.
std::shared_ptr<Domain> Domain::greaterThan(const std::vector<double>& values) {
  return std::shared_ptr<Domain>(new Domain(Kind::GreaterThan, int(values.size()), values));
}

std::shared_ptr<Domain> Domain::lessThan(double value) {
  return std::shared_ptr<Domain>(new Domain(Kind::LessThan, -1, {value}));
}

std::shared_ptr<Domain> Domain::lessThan(const std::vector<double>& values) {
  return std::shared_ptr<Domain>(new Domain(Kind::LessThan, int(values.size()), values));
}

// The stored size is the order, not the element count: order 3 gives 3, not 9.
std::shared_ptr<Domain> Domain::inPSDCone(int order) {
  if (order < 1) throw std::invalid_argument("order: a PSD matrix needs order >= 1");
  return std::shared_ptr<Domain>(new Domain(Kind::PSDCone, order, {}));
}

std::shared_ptr<Domain> Domain::inRotatedQCone() {
  return std::shared_ptr<Domain>(new Domain(Kind::RotatedQCone, -1, {}));
}

std::shared_ptr<Domain> Domain::inRotatedQCone(int size) {
  // The two leading elements r and s are required; w may be empty.
  if (size < 2) throw std::invalid_argument("size: a rotated cone needs size >= 2");
  return std::shared_ptr<Domain>(new Domain(Kind::RotatedQCone, size, {}));
}

std::shared_ptr<Domain> Domain::inQCone() {
  return std::shared_ptr<Domain>(new Domain(Kind::QCone, -1, {}));
}

std::shared_ptr<Domain> Domain::inQCone(int size) {
  // With size 1 there is no w, and the cone is just t >= 0.
  if (size < 1) throw std::invalid_argument("size: a quadratic cone needs size >= 1");
  return std::shared_ptr<Domain>(new Domain(Kind::QCone, size, {}));
}

}  // namespace conic
