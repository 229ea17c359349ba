/*
 * Implements variables and views of their elements. An object holds a list of positions within one
 * variable of the model; indexing, slicing, picking and reshaping check their arguments and build
 * a new list from the object's own, so a view of a view refers straight to the model's variable.
 * The model is held weakly, and reading values fails once it has been released. The linear terms
 * are built on first request and then shared.
 */
#include "conic/Variable.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "conic/ModelData.h"

namespace conic {

Variable::Variable(std::weak_ptr<ModelData> model, int var, std::vector<int> shape,
                   std::vector<long long> positions)
    : Expression(std::move(shape)),
      model_(std::move(model)),
      var_(var),
      positions_(std::move(positions)) {
  // Shape and positions arrive separately, so this keeps them in step for every constructor call,
  // views included. A scalar view has an empty shape and one position.
  if (static_cast<int>(positions_.size()) != getSize())
    throw std::invalid_argument("shape: does not match the number of elements");
}

std::shared_ptr<ModelData> Variable::model(const char* operation) const {
  // Locking gives the caller shared ownership, so the data cannot vanish while it is in use.
  std::shared_ptr<ModelData> data = model_.lock();
  if (!data) throw std::logic_error(std::string(operation) + ": the model has been released");
  return data;
}

std::shared_ptr<Variable> Variable::view(std::vector<int> shape,
                                         std::vector<long long> positions) const {
  return std::make_shared<Variable>(model_, var_, std::move(shape), std::move(positions));
}

// The extent is exclusive. Callers checking an end index pass extent + 1, so that an end equal to
// the size is allowed.
int Variable::checkedIndex(int i, int extent, const char* argument) const {
  if (i < 0 || i >= extent)
    throw std::invalid_argument(std::string(argument) + ": index " + std::to_string(i) +
                                " out of range [0, " + std::to_string(extent) + ")");
  return i;
}

std::shared_ptr<Variable> Variable::index(int i) const {
  return view({}, {positions_[checkedIndex(i, getSize(), "i")]});
}

std::shared_ptr<Variable> Variable::index(int i, int j) const {
  if (getShape().size() != 2) throw std::invalid_argument("j: the variable is not a matrix");
  int cols = getShape()[1];
  // Widened before multiplying so that the product cannot overflow int. In a 2 x 3 matrix, (1, 2)
  // gives 1 * 3 + 2 = 5, an index into this view's own list, not into the model's variable.
  long long flat = static_cast<long long>(checkedIndex(i, getShape()[0], "i")) * cols +
                   checkedIndex(j, cols, "j");
  return view({}, {positions_[flat]});
}

std::shared_ptr<Variable> Variable::slice(int first, int last) const {
  checkedIndex(first, getSize() + 1, "first");
  checkedIndex(last, getSize() + 1, "last");
  // Equal bounds pass and give an empty view; first 2 and last 5 take elements 2, 3 and 4.
  if (last < first) throw std::invalid_argument("last: before first");
  return view({last - first}, {positions_.begin() + first, positions_.begin() + last});
}

std::shared_ptr<Variable> Variable::slice(const std::vector<int>& first,
                                          const std::vector<int>& last) const {
  if (first.size() != getShape().size() || first.empty())
    throw std::invalid_argument("first: one index per dimension needed");
  if (last.size() != first.size())
    throw std::invalid_argument("last: one index per dimension needed");
  // A one-element list is handed to the vector form; the code below reads two dimensions.
  if (first.size() == 1) return slice(first[0], last[0]);
  int rows = getShape()[0];
  int cols = getShape()[1];
  checkedIndex(first[0], rows + 1, "first");
  checkedIndex(first[1], cols + 1, "first");
  checkedIndex(last[0], rows + 1, "last");
  checkedIndex(last[1], cols + 1, "last");
  if (last[0] < first[0] || last[1] < first[1]) throw std::invalid_argument("last: before first");
  std::vector<long long> positions;
  positions.reserve(std::size_t(last[0] - first[0]) * (last[1] - first[1]));
  // Row by row, so the view stays row-major: in a 3 x 4 matrix, first {1, 1} and last {3, 3} take
  // the flat elements 5, 6, 9, 10.
  for (int i = first[0]; i < last[0]; ++i)
    for (int j = first[1]; j < last[1]; ++j)
      positions.push_back(positions_[std::size_t(i) * cols + j]);
  return view({last[0] - first[0], last[1] - first[1]}, std::move(positions));
}

std::shared_ptr<Variable> Variable::pick(const std::vector<int>& rows,
                                         const std::vector<int>& cols) const {
  if (getShape().size() != 2) throw std::invalid_argument("rows: the variable is not a matrix");
  if (cols.size() != rows.size()) throw std::invalid_argument("cols: length differs from rows");
  std::vector<long long> positions;
  positions.reserve(rows.size());
  // Entries may be listed in any order and more than once; a repeated one simply appears twice in
  // the view.
  for (std::size_t t = 0; t < rows.size(); ++t) {
    long long flat =
        static_cast<long long>(checkedIndex(rows[t], getShape()[0], "rows")) * getShape()[1] +
        checkedIndex(cols[t], getShape()[1], "cols");
    positions.push_back(positions_[flat]);
  }
  return view({static_cast<int>(rows.size())}, std::move(positions));
}

std::shared_ptr<Variable> Variable::pick(const std::vector<int>& indices) const {
  std::vector<long long> positions;
  positions.reserve(indices.size());
  for (int i : indices) positions.push_back(positions_[checkedIndex(i, getSize(), "indices")]);
  return view({static_cast<int>(indices.size())}, std::move(positions));
}

std::shared_ptr<Variable> Variable::reshape(int size) const {
  if (size != getSize()) throw std::invalid_argument("size: differs from the number of elements");
  return view({size}, positions_);
}

std::shared_ptr<Variable> Variable::reshape(int rows, int cols) const {
  // The signs are tested first because -2 * -3 would match a size of 6; the product is formed in
  // long long so that it cannot wrap round to the right size.
  if (rows < 0 || cols < 0 || static_cast<long long>(rows) * cols != getSize())
    throw std::invalid_argument("rows: rows * cols differs from the number of elements");
  // The list is unchanged, so flat element 4 is (1, 1) in a 2 x 3 shape and (2, 0) in a 3 x 2 one.
  return view({rows, cols}, positions_);
}

std::vector<double> Variable::level() const {
  std::shared_ptr<ModelData> data = model("level");
  const Solution& solution = data->solution;
  const VariableData& var = data->variables[var_];
  std::vector<double> values;
  values.reserve(positions_.size());
  // Positions of a matrix variable are offsets into its dense solution block; those of other
  // variables go through columnOf to a column of x.
  if (var.isMatrix) {
    std::size_t block = data->columns.blockOf[var_];
    if (!data->hasValues) throw std::logic_error("level: the model has no solution values");
    for (long long p : positions_) values.push_back(solution.X[block][p]);
    return values;
  }
  const std::vector<int>& columnOf = data->columns.columnOf[var_];
  if (!data->hasValues) throw std::logic_error("level: the model has no solution values");
  for (long long p : positions_) values.push_back(solution.x[columnOf[p]]);
  return values;
}

std::shared_ptr<const LinearTerms> Variable::linearTerms() const {
  // The method is const yet fills a cache, so call_once lets one thread build while concurrent
  // callers wait. If building throws, the flag stays unset and a later call tries again.
  std::call_once(termsBuilt_, [this] {
    auto terms = std::make_shared<LinearTerms>();
    terms->start.reserve(positions_.size() + 1);
    terms->terms.reserve(positions_.size());
    for (long long p : positions_) {
      terms->terms.push_back({var_, p, 1.0});
      // Records the running number of terms after each element. An element has exactly one term,
      // with coefficient 1, so three elements append 1, 2, 3.
      terms->start.push_back(static_cast<long long>(terms->terms.size()));
    }
    terms->constant.assign(positions_.size(), 0.0);
    terms_ = std::move(terms);
  });
  return terms_;
}

}  // namespace conic
