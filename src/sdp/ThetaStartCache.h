#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "conic/Backend.h"

// The final iterates of the theta models last solved in this process, by the
// global numbers of their graphs' vertices, so that a node starts from the
// iterate of a node whose vertices include all of its own: its parent, as a
// rule, which lost the branching vertex (and its neighbours) and whatever the
// node rules deleted. The iterates fill at most a budget of bytes; the one
// used longest ago goes first.
class ThetaStartCache {
 public:
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t(64) << 20;

  explicit ThetaStartCache(std::size_t budgetBytes = kDefaultBudgetBytes);

  // Keeps `iterate` (one block of order n + 1, row and column 0 the
  // homogenising one) of the model of a graph whose local vertex v has the
  // global number globalVertices[v - 1]. An iterate larger than the whole
  // budget, or of another shape, is not kept.
  void store(const std::vector<int>& globalVertices,
             std::shared_ptr<const conic::StartPoint> iterate);

  // The start of the model of the graph with `globalVertices` (local order):
  // the kept iterate of the smallest vertex set that contains them all (the
  // most recently used of equal ones), restricted to them, with the engine's
  // own penalty (the one the parent ended with cost children more iterations
  // than it saved); null when no kept set contains them.
  std::shared_ptr<const conic::StartPoint> startFor(const std::vector<int>& globalVertices);

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    // (global number, position in the block) sorted by global number.
    std::vector<std::pair<int, int>> positions;
    std::shared_ptr<const conic::StartPoint> iterate;
    std::size_t bytes;
  };

  // The block indices of `globalVertices` in `entry` (0 first), or an empty
  // list when one of them is not in it.
  static std::vector<int> indicesIn(const Entry& entry, const std::vector<int>& globalVertices);

  std::size_t budgetBytes_;
  std::size_t usedBytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
};
