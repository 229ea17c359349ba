#pragma once

#include <vector>

#include "conic/Backend.h"

namespace conic {

// Throws std::invalid_argument unless `start` has one X (and, unless S is
// empty, one S) of order orders[k] per block k, every entry finite, and a
// finite penalty >= 0.
void requireStartPointFits(const StartPoint& start, const std::vector<int>& orders);

// The principal submatrices of `start` on `kept[k]` (indices into block k,
// in any order, no repeats), penalty kept: the start of a model whose block
// k holds exactly those rows and columns of the old one, in that order.
// Throws std::invalid_argument when the counts of blocks differ, a block is
// not square or an index is outside its block or repeated.
StartPoint restrictStartPoint(const StartPoint& start, const std::vector<std::vector<int>>& kept);

}  // namespace conic
