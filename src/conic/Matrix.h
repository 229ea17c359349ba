#pragma once

#include <memory>
#include <vector>

namespace conic {

// An immutable constant matrix. Entries are kept sparse, row by row and in
// increasing column order within a row; explicit zeros given by the caller
// are kept, and a position given twice holds the sum of its values.
class Matrix {
 public:
  struct Entry {
    int col;
    double value;
  };

  // rows x cols with value[t] at (subi[t], subj[t]).
  static std::shared_ptr<Matrix> sparse(int rows, int cols, const std::vector<int>& subi,
                                        const std::vector<int>& subj,
                                        const std::vector<double>& value);
  // rows x cols, all zero.
  static std::shared_ptr<Matrix> sparse(int rows, int cols);
  // rows x cols from row-major values.
  static std::shared_ptr<Matrix> dense(int rows, int cols, const std::vector<double>& values);

  int numRows() const { return rows_; }
  int numColumns() const { return cols_; }
  long long numNonzeros() const { return static_cast<long long>(entries_.size()); }
  // The value at (i, j); 0 where nothing is stored.
  double get(int i, int j) const;

  // Stored entries of row i: [rowBegin(i), rowEnd(i)) of entries().
  const std::vector<Entry>& entries() const { return entries_; }
  long long rowBegin(int i) const { return rowStart_[i]; }
  long long rowEnd(int i) const { return rowStart_[i + 1]; }

 private:
  Matrix(int rows, int cols);

  int rows_;
  int cols_;
  std::vector<long long> rowStart_;
  std::vector<Entry> entries_;
};

}  // namespace conic
