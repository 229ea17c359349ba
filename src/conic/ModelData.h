#pragma once

#include <string>
#include <utility>
#include <vector>

#include "conic/Backend.h"
#include "conic/Expression.h"
#include "conic/StandardForm.h"

namespace conic {

// A variable of the model: a vector, or a symmetric matrix whose element
// (i, j) is position i * order + j.
struct VariableData {
  bool isMatrix = false;
  int size = 0;  // elements of a vector, order of a matrix
  // For vectors, per element: kFreeElement, kNonNegativeElement or the index
  // of the cone block the element belongs to.
  std::vector<int> coneOf;
};

constexpr int kFreeElement = -1;
constexpr int kNonNegativeElement = -2;

// A cone over listed vector elements (variable, position), in cone order.
struct ConeBlock {
  ConeKind kind;
  std::vector<std::pair<int, long long>> members;
};

enum class RowKind { Equal, GreaterThan, LessThan };

// Where the solution of each model variable sits in the standard form.
struct ColumnMap {
  // Indexed by variable: a vector's element -> linear column (empty for
  // matrices); a matrix's PSD block (-1 for vectors).
  std::vector<std::vector<int>> columnOf;
  std::vector<int> blockOf;
};

// Everything a model owns. Variables and views refer to it weakly, so that
// releasing the model releases it.
struct ModelData {
  std::vector<VariableData> variables;
  std::vector<ConeBlock> cones;
  // Linear rows: element r of `rows` relates to rowRhs[r] by rowKind[r]; the
  // element's constant is already moved to the right-hand side.
  LinearTerms rows;
  std::vector<RowKind> rowKind;
  std::vector<double> rowRhs;

  bool hasObjective = false;
  Sense sense = Sense::Minimize;
  LinearTerms objective;

  Settings settings;
  std::vector<SizeBound> sizeBounds;
  // Matrix variables (indices into `variables`) stated entrywise non-negative.
  std::vector<int> nonNegativeMatrices;

  bool solved = false;
  bool hasValues = false;  // the backend returned values of every variable
  Solution solution;
  ColumnMap columns;
  std::string backendName;
};

}  // namespace conic
