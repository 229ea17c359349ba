/*
 * Builds row-compressed matrices from triplets or dense values and looks up single elements in
 * them. The factories check their input first, then fill entries_ and rowStart_ together, so that
 * row i lies between rowStart_[i] and rowStart_[i + 1]. Both ways of filling leave the columns
 * increasing within a row, which the binary search in get() depends on.
 */
#include "conic/Matrix.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace conic {

namespace {

// Zero passes and gives a matrix without entries. This has to run before the constructor, which
// sizes rowStart_ with rows + 1.
void checkDimensions(int rows, int cols) {
  if (rows < 0) throw std::invalid_argument("rows: negative matrix dimension");
  if (cols < 0) throw std::invalid_argument("cols: negative matrix dimension");
}

}  // namespace

Matrix::Matrix(int rows, int cols) : rows_(rows), cols_(cols), rowStart_(rows + 1, 0) {}

std::shared_ptr<Matrix> Matrix::sparse(int rows, int cols, const std::vector<int>& subi,
                                       const std::vector<int>& subj,
                                       const std::vector<double>& value) {
  checkDimensions(rows, cols);
  if (subj.size() != subi.size()) throw std::invalid_argument("subj: length differs from subi");
  if (value.size() != subi.size()) throw std::invalid_argument("value: length differs from subi");
  for (std::size_t t = 0; t < subi.size(); ++t) {
    if (subi[t] < 0 || subi[t] >= rows)
      throw std::invalid_argument("subi: row index " + std::to_string(subi[t]) + " out of range");
    if (subj[t] < 0 || subj[t] >= cols)
      throw std::invalid_argument("subj: column index " + std::to_string(subj[t]) +
                                  " out of range");
  }
  // Sorts indices instead of the three arrays. The stable sort keeps repeated positions in the
  // caller's order, so their rounded sum is reproducible.
  std::vector<std::size_t> order(subi.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return subi[a] != subi[b] ? subi[a] < subi[b] : subj[a] < subj[b];
  });
  std::shared_ptr<Matrix> m(new Matrix(rows, cols));
  m->entries_.reserve(order.size());
  int lastRow = -1;
  for (std::size_t t : order) {
    // An entry stores no row, hence lastRow: without it (0, 2) followed by (1, 2) would be merged
    // into one entry.
    bool samePosition =
        !m->entries_.empty() && subi[t] == lastRow && m->entries_.back().col == subj[t];
    if (samePosition) {
      m->entries_.back().value += value[t];
      continue;
    }
    m->entries_.push_back({subj[t], value[t]});
    // Row r is counted in slot r + 1, so the running sum below turns counts into starts: rows with
    // 2, 0 and 1 entries give 0, 2, 2, 3.
    ++m->rowStart_[subi[t] + 1];
    lastRow = subi[t];
  }
  std::partial_sum(m->rowStart_.begin(), m->rowStart_.end(), m->rowStart_.begin());
  return m;
}

std::shared_ptr<Matrix> Matrix::sparse(int rows, int cols) {
  checkDimensions(rows, cols);
  return std::shared_ptr<Matrix>(new Matrix(rows, cols));
}

std::shared_ptr<Matrix> Matrix::dense(int rows, int cols, const std::vector<double>& values) {
  checkDimensions(rows, cols);
  // The cast comes before the product, which could overflow an int.
  if (values.size() != static_cast<std::size_t>(rows) * cols)
    throw std::invalid_argument("values: length is not rows * cols");
  std::shared_ptr<Matrix> m(new Matrix(rows, cols));
  m->entries_.reserve(values.size());
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) m->entries_.push_back({j, values[std::size_t(i) * cols + j]});
    m->rowStart_[i + 1] = m->rowStart_[i] + cols;
  }
  return m;
}

double Matrix::get(int i, int j) const {
  if (i < 0 || i >= rows_) throw std::invalid_argument("i: row index out of range");
  if (j < 0 || j >= cols_) throw std::invalid_argument("j: column index out of range");
  auto first = entries_.begin() + rowStart_[i];
  auto last = entries_.begin() + rowStart_[i + 1];
  // Finds the first entry whose column is not below j; the row's end or a larger column both mean
  // that nothing is stored there.
  auto it = std::lower_bound(first, last, j, [](const Entry& e, int col) { return e.col < col; });
  return it != last && it->col == j ? it->value : 0.0;
}

}  // namespace conic
