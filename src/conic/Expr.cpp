/*
 * Builds new linear expressions out of existing ones and constant matrices, leaving the operands
 * unchanged. A result is written element by element into a LinearTerms: beginElement opens an
 * element with constant 0, appendScaled adds scaled copies of source elements, and endElement
 * records where its terms stop. make then freezes the terms and attaches a shape, with {} for a
 * scalar. Elements can only be appended in order, so the matrix products first gather their
 * contributions per output element and let combine write them out.
 */
#include "conic/Expr.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "conic/Matrix.h"

namespace conic {

namespace {

using Terms = std::shared_ptr<const LinearTerms>;

// The reference points into the object the caller's shared_ptr owns, so that pointer has to
// outlive its use. `argument` names the offending parameter in the message.
const Expression& checked(const std::shared_ptr<Expression>& e, const char* argument) {
  if (!e) throw std::invalid_argument(std::string(argument) + ": null expression");
  return *e;
}

const Matrix& checked(const std::shared_ptr<Matrix>& m, const char* argument) {
  if (!m) throw std::invalid_argument(std::string(argument) + ": null matrix");
  return *m;
}

// Appends factor * element `e` of `from` to the element being built.
void appendScaled(LinearTerms& to, const LinearTerms& from, int e, double factor) {
  // The terms of element e lie from start[e] up to, not including, start[e + 1]. `to` and `from`
  // must be different objects, because appending may reallocate the terms being read.
  for (long long t = from.start[e]; t < from.start[e + 1]; ++t) {
    const Term& term = from.terms[t];
    // Terms on the same variable element are appended side by side, not summed, and a zero factor
    // still leaves its terms in place.
    to.terms.push_back({term.var, term.pos, factor * term.coef});
  }
  // This adds to the element last opened, so beginElement must have run first.
  to.constant.back() += factor * from.constant[e];
}

void beginElement(LinearTerms& to) { to.constant.push_back(0.0); }

// Must run once per element, also for one without terms, or the ranges of later elements shift.
void endElement(LinearTerms& to) { to.start.push_back(static_cast<long long>(to.terms.size())); }

std::shared_ptr<Expression> make(std::vector<int> shape, LinearTerms&& terms) {
  return std::make_shared<Expression>(std::move(shape),
                                      std::make_shared<const LinearTerms>(std::move(terms)));
}

// factor(i, j) * e for every entry of m, in m's shape.
std::shared_ptr<Expression> scaleMatrix(const Matrix& m, const LinearTerms& e) {
  // `e` is read as a scalar: only its element 0 is used.
  LinearTerms out;
  for (int i = 0; i < m.numRows(); ++i) {
    long long t = m.rowBegin(i);
    for (int j = 0; j < m.numColumns(); ++j) {
      beginElement(out);
      // The cursor t moves in step with j, which needs each row's entries in ascending column
      // order. With entries at columns 0 and 2, j = 1 finds none and leaves a zero element, and j
      // = 2 takes the second entry.
      if (t < m.rowEnd(i) && m.entries()[t].col == j)
        appendScaled(out, e, 0, m.entries()[t++].value);
      endElement(out);
    }
  }
  return make({m.numRows(), m.numColumns()}, std::move(out));
}

// Rows x cols elements, each a list of (element of `e`, factor) pairs.
std::shared_ptr<Expression> combine(std::vector<int> shape,
                                    const std::vector<std::vector<std::pair<int, double>>>& parts,
                                    const LinearTerms& e) {
  // `parts` is in row-major order of the result; an empty list gives a zero element.
  LinearTerms out;
  for (const auto& element : parts) {
    beginElement(out);
    for (const auto& [source, factor] : element) appendScaled(out, e, source, factor);
    endElement(out);
  }
  return make(std::move(shape), std::move(out));
}

}  // namespace

std::shared_ptr<Expression> Expr::dot(const std::shared_ptr<Matrix>& m,
                                      const std::shared_ptr<Expression>& e) {
  const Matrix& a = checked(m, "m");
  const Expression& x = checked(e, "e");
  bool sameShape = x.getShape() == std::vector<int>{a.numRows(), a.numColumns()};
  // A scalar also passes here when the matrix is 1 x 1. The product is formed in 64 bits so that
  // large dimensions do not overflow int.
  bool vectorFits = x.getShape().size() < 2 &&
                    static_cast<long long>(x.getSize()) == 1LL * a.numRows() * a.numColumns();
  if (!sameShape && !vectorFits) throw std::invalid_argument("e: shape differs from the matrix");
  Terms terms = x.linearTerms();
  LinearTerms out;
  beginElement(out);
  // Only stored entries contribute. For M with rows (1, 2) and (0, 3) and e = (a, b, c, d), the
  // result is a + 2b + 3d.
  for (int i = 0; i < a.numRows(); ++i)
    for (long long t = a.rowBegin(i); t < a.rowEnd(i); ++t)
      appendScaled(out, *terms, i * a.numColumns() + a.entries()[t].col, a.entries()[t].value);
  endElement(out);
  return make({}, std::move(out));
}

std::shared_ptr<Expression> Expr::mul(const std::shared_ptr<Matrix>& m,
                                      const std::shared_ptr<Expression>& e) {
  const Matrix& a = checked(m, "m");
  const Expression& x = checked(e, "e");
  Terms terms = x.linearTerms();
  if (x.getShape().empty()) return scaleMatrix(a, *terms);
  const std::vector<int>& shape = x.getShape();
  if (shape[0] != a.numColumns())
    throw std::invalid_argument("e: length differs from the matrix's column count");
  // A vector is handled as a matrix with one column; the result drops that column again and is a
  // vector of length numRows.
  int cols = shape.size() == 2 ? shape[1] : 1;
  std::vector<std::vector<std::pair<int, double>>> parts(std::size_t(a.numRows()) * cols);
  // Entry (i, k) of M adds its value times e(k, j) to result (i, j). With e of shape 3 x 2, entry
  // (1, 2) = 7 and j = 1 put source 2 * 2 + 1 = 5 with factor 7 into part 1 * 2 + 1 = 3.
  for (int i = 0; i < a.numRows(); ++i)
    for (long long t = a.rowBegin(i); t < a.rowEnd(i); ++t)
      for (int j = 0; j < cols; ++j)
        parts[std::size_t(i) * cols + j].push_back(
            {a.entries()[t].col * cols + j, a.entries()[t].value});
  std::vector<int> outShape =
      shape.size() == 2 ? std::vector<int>{a.numRows(), cols} : std::vector<int>{a.numRows()};
  return combine(std::move(outShape), parts, *terms);
}

std::shared_ptr<Expression> Expr::mul(const std::shared_ptr<Expression>& e,
                                      const std::shared_ptr<Matrix>& m) {
  const Matrix& a = checked(m, "m");
  const Expression& x = checked(e, "e");
  Terms terms = x.linearTerms();
  if (x.getShape().empty()) return scaleMatrix(a, *terms);
  const std::vector<int>& shape = x.getShape();
  // A vector counts as a single row here, so its length has to match M's row count, and the result
  // is a vector of length numColumns.
  int rows = shape.size() == 2 ? shape[0] : 1;
  int inner = shape.size() == 2 ? shape[1] : shape[0];
  if (inner != a.numRows())
    throw std::invalid_argument("e: column count differs from the matrix's row count");
  int cols = a.numColumns();
  std::vector<std::vector<std::pair<int, double>>> parts(std::size_t(rows) * cols);
  // Entry (l, c) of M adds its value times e(i, l) to result (i, c). With e of shape 2 x 3 and M
  // of shape 3 x 2, entry (2, 1) and i = 1 put source 1 * 3 + 2 = 5 into part 1 * 2 + 1 = 3.
  for (int l = 0; l < a.numRows(); ++l)
    for (long long t = a.rowBegin(l); t < a.rowEnd(l); ++t)
      for (int i = 0; i < rows; ++i)
        parts[std::size_t(i) * cols + a.entries()[t].col].push_back(
            {i * inner + l, a.entries()[t].value});
  std::vector<int> outShape =
      shape.size() == 2 ? std::vector<int>{rows, cols} : std::vector<int>{cols};
  return combine(std::move(outShape), parts, *terms);
}

std::shared_ptr<Expression> Expr::mul(double factor, const std::shared_ptr<Expression>& e) {
  const Expression& x = checked(e, "e");
  Terms terms = x.linearTerms();
  LinearTerms out;
  for (int i = 0; i < terms->size(); ++i) {
    beginElement(out);
    appendScaled(out, *terms, i, factor);
    endElement(out);
  }
  return make(x.getShape(), std::move(out));
}

// Null operands are caught by the list overload, so the message names "terms".
std::shared_ptr<Expression> Expr::add(const std::shared_ptr<Expression>& a,
                                      const std::shared_ptr<Expression>& b) {
  return add(std::vector<std::shared_ptr<Expression>>{a, b});
}

std::shared_ptr<Expression> Expr::add(const std::vector<std::shared_ptr<Expression>>& terms) {
  if (terms.empty()) throw std::invalid_argument("terms: nothing to add");
  const Expression& first = checked(terms[0], "terms");
  std::vector<Terms> parts;
  for (const auto& e : terms) {
    // Only element counts are compared, and the result takes the first operand's shape: a 2 x 3
    // matrix plus a vector of length 6 is 2 x 3, while the reverse order gives a vector.
    if (checked(e, "terms").getSize() != first.getSize())
      throw std::invalid_argument("terms: the number of elements differs");
    parts.push_back(e->linearTerms());
  }
  LinearTerms out;
  // The loop over elements is the outer one because each result element must be complete before
  // the next begins.
  for (int i = 0; i < first.getSize(); ++i) {
    beginElement(out);
    for (const Terms& part : parts) appendScaled(out, *part, i, 1.0);
    endElement(out);
  }
  return make(first.getShape(), std::move(out));
}

std::shared_ptr<Expression> Expr::sub(const std::shared_ptr<Expression>& a,
                                      const std::shared_ptr<Expression>& b) {
  // neg runs before add, so a null `b` is reported under the name "e", ahead of any check of `a`.
  return add(a, neg(b));
}

std::shared_ptr<Expression> Expr::neg(const std::shared_ptr<Expression>& e) { return mul(-1.0, e); }

// An expression without elements sums to the constant 0.
std::shared_ptr<Expression> Expr::sum(const std::shared_ptr<Expression>& e) {
  Terms terms = checked(e, "e").linearTerms();
  LinearTerms out;
  beginElement(out);
  for (int i = 0; i < terms->size(); ++i) appendScaled(out, *terms, i, 1.0);
  endElement(out);
  return make({}, std::move(out));
}

std::shared_ptr<Expression> Expr::constTerm(const std::shared_ptr<Matrix>& m) {
  const Matrix& a = checked(m, "m");
  LinearTerms out;
  // The first pass lays down zero elements with no terms; the second writes the stored entries by
  // position, so here their order within a row does not matter.
  for (int i = 0; i < a.numRows(); ++i)
    for (int j = 0; j < a.numColumns(); ++j) {
      beginElement(out);
      endElement(out);
    }
  for (int i = 0; i < a.numRows(); ++i)
    for (long long t = a.rowBegin(i); t < a.rowEnd(i); ++t)
      out.constant[std::size_t(i) * a.numColumns() + a.entries()[t].col] = a.entries()[t].value;
  return make({a.numRows(), a.numColumns()}, std::move(out));
}

std::shared_ptr<Expression> Expr::constTerm(double value) {
  LinearTerms out;
  // Pushing the value opens the element in place of beginElement, which would start it at 0.
  out.constant.push_back(value);
  endElement(out);
  return make({}, std::move(out));
}

std::shared_ptr<Expression> Expr::constTerm(const std::vector<double>& values) {
  LinearTerms out;
  out.constant = values;
  // With the constants already in place, each element only needs its empty term range closed. An
  // empty vector gives shape {0}, not a scalar.
  for (std::size_t i = 0; i < values.size(); ++i) endElement(out);
  return make({static_cast<int>(values.size())}, std::move(out));
}

}  // namespace conic
