#pragma once

#include <cstddef>
#include <vector>

namespace conic {

// The one form every model compiles to and every backend solves:
//
//   optimise   c'x + sum_k <C_k, X_k> + objectiveConstant
//   subject to A x + sum_k A_k(X_k) = b
//              x = (x_0 | x_1 | ...) with block i in cone cones[i]
//              X_k symmetric positive semidefinite of order psdOrders[k]
//
// Symmetric matrix data (C_k and the rows of A_k) is stored as lower-triangle
// entries (i >= j) meaning the symmetric matrix with value at (i, j) and
// (j, i); so <M, X> = value * X_ii on the diagonal and 2 * value * X_ij off it.
enum class ConeKind {
  Free,
  NonNegative,
  RotatedQuadratic,  // (r, s, w): 2 r s >= |w|^2, r, s >= 0; size >= 2
  Quadratic,         // (t, w): t >= |w|; size >= 1
};

struct Cone {
  ConeKind kind;
  int size;
};

struct Triplet {
  int row;
  int col;
  double value;
};

struct PsdTriplet {
  int row;    // constraint row; ignored in objective lists
  int block;  // index k of the PSD variable
  int i;      // i >= j
  int j;
  double value;
};

enum class Sense { Minimize, Maximize };

// A proven bound on the size of every feasible point, stated by the model:
// the traces of all PSD blocks plus the sum of the non-negative columns are
// at most constant + perObjective * (objective value without its constant).
// perObjective counts only for maximisations. It is what turns a dual vector
// that is not quite feasible into a proven bound.
struct SizeBound {
  double constant;
  double perObjective;
};

struct StandardForm {
  Sense sense = Sense::Minimize;
  int numRows = 0;
  // Linear variables: the cones partition x in order.
  std::vector<Cone> cones;
  int numLinear() const {
    int total = 0;
    for (const Cone& cone : cones) total += cone.size;
    return total;
  }
  std::vector<int> psdOrders;
  std::vector<double> c;  // length numLinear()
  std::vector<PsdTriplet> psdObjective;
  double objectiveConstant = 0.0;
  std::vector<Triplet> A;        // row, linear column, value; no duplicates
  std::vector<PsdTriplet> psdA;  // no duplicate (row, block, i, j)
  std::vector<double> b;         // length numRows
  std::vector<SizeBound> sizeBounds;
  // Blocks k with a nonzero entry here are also entrywise non-negative
  // (every X_k(i, j) >= 0); empty or shorter: none beyond. A backend that
  // cannot enforce it solves the relaxation without it, whose points and
  // proven bounds are then those of the relaxation (still proven for the
  // form, only weaker).
  std::vector<char> psdNonNegative;
  bool isNonNegative(std::size_t block) const {
    return block < psdNonNegative.size() && psdNonNegative[block] != 0;
  }
};

}  // namespace conic
