/*
 * Keeps solver iterates in a list ordered by last use and cuts a start for a smaller graph out of
 * one that covers it. store() puts new entries in front and drops from the back until the budget
 * holds; startFor() moves the entry it uses to the front.
 */
#include "sdp/ThetaStartCache.h"

#include <algorithm>

#include "conic/StartPointRestriction.h"

ThetaStartCache::ThetaStartCache(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}

void ThetaStartCache::store(const std::vector<int>& globalVertices,
                            std::shared_ptr<const conic::StartPoint> iterate) {
  const std::size_t order = globalVertices.size() + 1;
  if (!iterate || iterate->X.size() != 1 || iterate->X[0].size() != order * order ||
      iterate->S.size() != 1 || iterate->S[0].size() != order * order)
    return;
  const std::size_t bytes = 2 * order * order * sizeof(double);
  // Must precede the loop: an entry that fits the empty cache ends the loop before entries_.back()
  // is called on an empty list.
  if (bytes > budgetBytes_) return;
  while (usedBytes_ + bytes > budgetBytes_) {
    usedBytes_ -= entries_.back().bytes;
    entries_.pop_back();
  }
  Entry entry{{}, std::move(iterate), bytes};
  for (std::size_t v = 0; v < globalVertices.size(); ++v)
    entry.positions.push_back({globalVertices[v], static_cast<int>(v) + 1});
  // Sorted for the binary search in indicesIn.
  std::sort(entry.positions.begin(), entry.positions.end());
  entries_.push_front(std::move(entry));
  usedBytes_ += bytes;
}

std::vector<int> ThetaStartCache::indicesIn(const Entry& entry,
                                            const std::vector<int>& globalVertices) {
  std::vector<int> indices{0};
  for (int global : globalVertices) {
    // Block positions start at 1, so (global, 0) sorts just before the entry sought. With 4, 7, 9
    // kept at positions 1, 2, 3, asking for {9, 4} gives {0, 3, 1}, in the order asked.
    auto at =
        std::lower_bound(entry.positions.begin(), entry.positions.end(), std::make_pair(global, 0));
    if (at == entry.positions.end() || at->first != global) return {};
    indices.push_back(at->second);
  }
  return indices;
}

std::shared_ptr<const conic::StartPoint> ThetaStartCache::startFor(
    const std::vector<int>& globalVertices) {
  auto best = entries_.end();
  std::vector<int> bestIndices;
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->positions.size() < globalVertices.size()) continue;
    // On equal size the earlier entry stays, which is the more recently used.
    if (best != entries_.end() && entry->positions.size() >= best->positions.size()) continue;
    std::vector<int> indices = indicesIn(*entry, globalVertices);
    if (indices.empty()) continue;
    best = entry;
    bestIndices = std::move(indices);
  }
  if (best == entries_.end()) return nullptr;
  // Splicing moves the node without copying, so `best` stays valid below.
  entries_.splice(entries_.begin(), entries_, best);
  auto start =
      std::make_shared<conic::StartPoint>(conic::restrictStartPoint(*best->iterate, {bestIndices}));
  // Changes the restricted copy only, not the kept iterate.
  start->penalty = 0.0;
  return start;
}
