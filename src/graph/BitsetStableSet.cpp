#include "graph/BitsetStableSet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graph/Adjacency.h"

namespace {

using Word = std::uint64_t;

int firstBit(const Word* set, int words) {
  for (int k = 0; k < words; ++k) {
    if (set[k] != 0) return k * 64 + __builtin_ctzll(set[k]);
  }
  return -1;
}

bool emptySet(const Word* set, int words) {
  for (int k = 0; k < words; ++k) {
    if (set[k] != 0) return false;
  }
  return true;
}

// The degeneracy order of the complement: the vertex of fewest non-neighbours
// among those left goes last, so the first ones have many non-neighbours and
// are packed into few cliques early.
std::vector<int> complementDegeneracyOrder(const AdjacencyLists& lists) {
  const int n = lists.vertexCount();
  std::vector<int> degree(n);
  std::vector<char> placed(n, 0);
  for (int v = 0; v < n; ++v) degree[v] = static_cast<int>(lists.end(v) - lists.begin(v));
  std::vector<int> order(n);
  for (int slot = n - 1; slot >= 0; --slot) {
    int pick = -1;
    for (int v = 0; v < n; ++v) {
      if (!placed[v] && (pick < 0 || degree[v] > degree[pick])) pick = v;
    }
    placed[pick] = 1;
    order[slot] = pick;
    for (const int* u = lists.begin(pick); u != lists.end(pick); ++u) --degree[*u];
  }
  return order;
}

class BitsetSearch {
 public:
  BitsetSearch(const Graph& graph, int floor, long budget)
      : n_(graph.numVertices),
        words_((graph.numVertices + 63) / 64),
        budget_(budget),
        floor_(floor) {
    const AdjacencyLists lists = adjacencyLists(graph);
    order_ = complementDegeneracyOrder(lists);
    std::vector<int> place(n_);
    for (int i = 0; i < n_; ++i) place[order_[i]] = i;
    adjacent_.assign(static_cast<std::size_t>(n_) * words_, 0);
    for (int v = 0; v < n_; ++v) {
      for (const int* u = lists.begin(v); u != lists.end(v); ++u) {
        const int a = place[v];
        const int b = place[*u];
        adjacent_[static_cast<std::size_t>(a) * words_ + (b >> 6)] |= Word{1} << (b & 63);
      }
    }
    bestSize_ = std::max(floor, 0);
    candidates_.assign(static_cast<std::size_t>(n_ + 1) * words_, 0);
    branchVertex_.assign(static_cast<std::size_t>(n_ + 1) * n_, 0);
    branchBound_.assign(static_cast<std::size_t>(n_ + 1) * n_, 0);
    classes_.assign(static_cast<std::size_t>(n_ + 1) * words_, 0);
    scratch_.assign(2 * static_cast<std::size_t>(words_), 0);
    current_.reserve(n_);
  }

  BitsetSearchResult run() {
    BitsetSearchResult result;
    Word* all = level(0);
    for (int v = 0; v < n_; ++v) all[v >> 6] |= Word{1} << (v & 63);
    if (n_ > 0) expand(0);
    result.steps = steps_;
    if (gaveUp_) return result;
    if (best_.empty() && floor_ >= 0) {
      result.outcome = BitsetOutcome::NoneAbove;
      return result;
    }
    result.outcome = BitsetOutcome::Optimum;
    for (int i : best_) result.set.push_back(order_[i] + 1);
    std::sort(result.set.begin(), result.set.end());
    return result;
  }

 private:
  Word* level(int depth) { return candidates_.data() + static_cast<std::size_t>(depth) * words_; }
  const Word* row(int v) const { return adjacent_.data() + static_cast<std::size_t>(v) * words_; }
  Word* cliqueClass(int k) { return classes_.data() + static_cast<std::size_t>(k) * words_; }

  // The candidates at `depth`, none adjacent to the current set; a vertex of
  // clique k can bring at most k more.
  void expand(int depth) {
    if (++steps_ > budget_) {
      gaveUp_ = true;
      return;
    }
    const int size = static_cast<int>(current_.size());
    int* vertices = branchVertex_.data() + static_cast<std::size_t>(depth) * n_;
    int* bounds = branchBound_.data() + static_cast<std::size_t>(depth) * n_;
    const int count = coverCandidates(level(depth), bestSize_ - size + 1, vertices, bounds);
    Word* candidates = level(depth);
    Word* next = level(depth + 1);
    for (int i = count - 1; i >= 0; --i) {
      if (size + bounds[i] <= bestSize_) return;
      const int v = vertices[i];
      const Word* adjacent = row(v);
      candidates[v >> 6] &= ~(Word{1} << (v & 63));
      for (int k = 0; k < words_; ++k) next[k] = candidates[k] & ~adjacent[k];
      current_.push_back(v);
      if (emptySet(next, words_)) {
        if (size + 1 > bestSize_) {
          bestSize_ = size + 1;
          best_ = current_;
        }
      } else {
        expand(depth + 1);
      }
      current_.pop_back();
      if (gaveUp_) return;
    }
  }

  // Covers the candidates by cliques, greedily in vertex order. The vertices
  // of cliques numbered at least `needed` go to vertices/bounds (clique
  // number as bound, increasing); the others cannot lift the set above the
  // best and are not branched on. A vertex that would land in a clique from
  // `needed` on is moved into an earlier clique if it meets just one vertex
  // there that can move into yet another earlier one. Returns the count.
  int coverCandidates(const Word* candidates, int needed, int* vertices, int* bounds) {
    Word* left = scratch_.data();
    Word* fits = scratch_.data() + words_;
    std::copy(candidates, candidates + words_, left);
    int count = 0;
    int cliques = 0;
    while (!emptySet(left, words_)) {
      ++cliques;
      Word* members = cliqueClass(cliques);
      std::fill(members, members + words_, Word{0});
      std::copy(left, left + words_, fits);
      for (int v = firstBit(fits, words_); v >= 0; v = firstBit(fits, words_)) {
        left[v >> 6] &= ~(Word{1} << (v & 63));
        if (cliques >= needed && recolour(v, std::min(needed, cliques) - 1)) {
          fits[v >> 6] &= ~(Word{1} << (v & 63));
          continue;
        }
        const Word* adjacent = row(v);
        for (int k = 0; k < words_; ++k) fits[k] &= adjacent[k];
        members[v >> 6] |= Word{1} << (v & 63);
        if (cliques >= needed) {
          vertices[count] = v;
          bounds[count] = cliques;
          ++count;
        }
      }
      if (emptySet(members, words_)) --cliques;
    }
    return count;
  }

  // Moves v into one of the cliques 1..last when it is adjacent to all of
  // it but one vertex w, and w is adjacent to all of another of them.
  bool recolour(int v, int last) {
    const Word* adjacentV = row(v);
    for (int c1 = 1; c1 <= last; ++c1) {
      Word* first = cliqueClass(c1);
      int w = -1;
      int outside = 0;
      for (int k = 0; k < words_ && outside < 2; ++k) {
        const Word miss = first[k] & ~adjacentV[k];
        if (miss == 0) continue;
        outside += __builtin_popcountll(miss);
        w = k * 64 + __builtin_ctzll(miss);
      }
      if (outside == 0) {
        first[v >> 6] |= Word{1} << (v & 63);
        return true;
      }
      if (outside != 1) continue;
      const Word* adjacentW = row(w);
      for (int c2 = 1; c2 <= last; ++c2) {
        if (c2 == c1) continue;
        Word* second = cliqueClass(c2);
        bool fitsW = true;
        for (int k = 0; k < words_ && fitsW; ++k) fitsW = (second[k] & ~adjacentW[k]) == 0;
        if (!fitsW) continue;
        first[w >> 6] &= ~(Word{1} << (w & 63));
        second[w >> 6] |= Word{1} << (w & 63);
        first[v >> 6] |= Word{1} << (v & 63);
        return true;
      }
    }
    return false;
  }

  int n_;
  int words_;
  long budget_;
  long steps_ = 0;
  bool gaveUp_ = false;
  int bestSize_ = 0;
  int floor_;
  std::vector<int> order_;
  std::vector<Word> adjacent_;
  std::vector<Word> candidates_;
  std::vector<int> branchVertex_;
  std::vector<int> branchBound_;
  std::vector<Word> classes_;
  std::vector<Word> scratch_;
  std::vector<int> current_;
  std::vector<int> best_;
};

}  // namespace

BitsetSearchResult bitsetMaximumStableSet(const Graph& graph, int floor, long stepBudget) {
  return BitsetSearch(graph, floor, stepBudget).run();
}
