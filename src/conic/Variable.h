#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "conic/Expression.h"

namespace conic {

struct ModelData;

// A model variable or a view of some of its elements. Views act as
// variables: they can be constrained, used in expressions and read back.
class Variable : public Expression {
 public:
  // Elements `positions` of the model's variable `var`, arranged in `shape`.
  Variable(std::weak_ptr<ModelData> model, int var, std::vector<int> shape,
           std::vector<long long> positions);

  // Entry i of a vector (or of the row-major elements of a matrix).
  std::shared_ptr<Variable> index(int i) const;
  // Entry (i, j) of a matrix.
  std::shared_ptr<Variable> index(int i, int j) const;
  // Elements [first, last) of a vector.
  std::shared_ptr<Variable> slice(int first, int last) const;
  // Rows first[0]..last[0]-1 and columns first[1]..last[1]-1 of a matrix
  // (a vector takes one-element lists).
  std::shared_ptr<Variable> slice(const std::vector<int>& first,
                                  const std::vector<int>& last) const;
  // The listed entries (rows[t], cols[t]) of a matrix, as a vector.
  std::shared_ptr<Variable> pick(const std::vector<int>& rows, const std::vector<int>& cols) const;
  // The listed entries of a vector.
  std::shared_ptr<Variable> pick(const std::vector<int>& indices) const;
  // The same elements, row-major, in another shape.
  std::shared_ptr<Variable> reshape(int size) const;
  std::shared_ptr<Variable> reshape(int rows, int cols) const;

  // Solution values of the elements, row-major. Needs a solved model that
  // has not been released.
  std::vector<double> level() const;

  std::shared_ptr<const LinearTerms> linearTerms() const override;

  int variableId() const { return var_; }
  const std::vector<long long>& positions() const { return positions_; }
  std::shared_ptr<ModelData> model(const char* operation) const;

 private:
  std::shared_ptr<Variable> view(std::vector<int> shape, std::vector<long long> positions) const;
  int checkedIndex(int i, int extent, const char* argument) const;

  std::weak_ptr<ModelData> model_;
  int var_;
  std::vector<long long> positions_;
  mutable std::once_flag termsBuilt_;
  mutable std::shared_ptr<const LinearTerms> terms_;
};

}  // namespace conic
