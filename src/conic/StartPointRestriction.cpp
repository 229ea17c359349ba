/*
 * Checks a start point against the block orders of a model and cuts one down to chosen rows and
 * columns of each block. Blocks are dense, square and row-major, and sizes are compared before
 * anything is indexed. The slack S is optional: when empty, its checks are skipped and the
 * restricted start has none either. Only requireStartPointFits looks at whether values are finite;
 * restrictStartPoint takes the orders from X itself.
 */
#include "conic/StartPointRestriction.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace conic {

namespace {

// The order of a dense square matrix of `size` entries; -1 when none.
int orderOf(std::size_t size) {
  // Counting up in integers avoids the rounding of a square root: size 9 stops at 3 and matches,
  // size 10 stops at 4 and gives -1, size 0 gives order 0.
  std::size_t order = 0;
  while (order * order < size) ++order;
  return order * order == size ? static_cast<int>(order) : -1;
}

std::vector<double> principalSubmatrix(const std::vector<double>& M, int order,
                                       const std::vector<int>& kept) {
  const std::size_t k = kept.size();
  std::vector<double> sub(k * k);
  // Entry (a, b) comes from (kept[a], kept[b]), so the sequence in kept also permutes the block:
  // with order 3 and kept {2, 0}, sub[1] is M[6].
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b < k; ++b) sub[a * k + b] = M[std::size_t(kept[a]) * order + kept[b]];
  return sub;
}

bool allFinite(const std::vector<std::vector<double>>& blocks) {
  for (const std::vector<double>& block : blocks)
    for (double value : block)
      if (!std::isfinite(value)) return false;
  return true;
}

}  // namespace

void requireStartPointFits(const StartPoint& start, const std::vector<int>& orders) {
  const bool slack = !start.S.empty();
  if (start.X.size() != orders.size() || (slack && start.S.size() != orders.size()))
    throw std::invalid_argument("start: " + std::to_string(start.X.size()) +
                                " blocks for a model of " + std::to_string(orders.size()));
  // The block counts must already agree, since the loop indexes X and S by k.
  for (std::size_t k = 0; k < orders.size(); ++k) {
    const std::size_t size = std::size_t(orders[k]) * orders[k];
    if (start.X[k].size() != size || (slack && start.S[k].size() != size))
      throw std::invalid_argument("start: block " + std::to_string(k) + " is not of order " +
                                  std::to_string(orders[k]));
  }
  // The finiteness test is needed besides the sign test, because NaN < 0.0 is false.
  if (!allFinite(start.X) || !allFinite(start.S) || !std::isfinite(start.penalty) ||
      start.penalty < 0.0)
    throw std::invalid_argument("start: an entry or the penalty is not a finite number >= 0");
}

StartPoint restrictStartPoint(const StartPoint& start, const std::vector<std::vector<int>>& kept) {
  if (kept.size() != start.X.size())
    throw std::invalid_argument("kept: " + std::to_string(kept.size()) +
                                " index lists for a start of " + std::to_string(start.X.size()) +
                                " blocks");
  if (!start.S.empty() && start.S.size() != start.X.size())
    throw std::invalid_argument("start: its slack has another number of blocks than X");
  StartPoint restricted;
  restricted.penalty = start.penalty;
  for (std::size_t block = 0; block < kept.size(); ++block) {
    const int order = orderOf(start.X[block].size());
    if (order < 0 || (!start.S.empty() && start.S[block].size() != start.X[block].size()))
      throw std::invalid_argument("start: block " + std::to_string(block) +
                                  " is not square or its X and S differ in size");
    std::vector<bool> seen(order, false);
    for (int index : kept[block]) {
      // The range is tested before seen is indexed. A repeated index would give two equal rows and
      // so a singular submatrix.
      if (index < 0 || index >= order || seen[index])
        throw std::invalid_argument("kept: index " + std::to_string(index) + " is outside block " +
                                    std::to_string(block) + " of order " + std::to_string(order) +
                                    " or repeated");
      seen[index] = true;
    }
    restricted.X.push_back(principalSubmatrix(start.X[block], order, kept[block]));
    if (!start.S.empty())
      restricted.S.push_back(principalSubmatrix(start.S[block], order, kept[block]));
  }
  return restricted;
}

}  // namespace conic
