/*
 * Improves a seed stable set by alternating perturbation and local search, with vertices numbered
 * from 0 inside and from 1 in the seed and the result. The solution changes only through insert()
 * and remove(), which keep the free list, the tightness counts, the swap candidates and the undo
 * log in step with it. localSearch() works the candidates off until none is left, and undoTo()
 * replays the log backwards when search() rejects an iteration. The working state lives in members
 * that search() resets at its start, so one object can run only one search at a time.
 */
#include "heuristics/StableSetLocalSearch.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>

#include "graph/Adjacency.h"
#include "graph/Graph.h"
#include "run/Deadline.h"

namespace {

// Outside vertices drawn per perturbation; the one left out longest is forced
// in, which steers the search away from the vertices it just tried.
constexpr int kPerturbationDraws = 4;
// Iterations between two looks at the clock.
constexpr long long kClockInterval = 256;

// Processor time of this process: on a loaded machine a search gets the
// work it was given, not less.
double processorSecondsSince(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace

StableSetLocalSearch::StableSetLocalSearch(const Graph& graph) {
  AdjacencyLists lists = adjacencyLists(graph);
  // offsets_ has one entry more than there are vertices: the neighbours of v lie from offsets_[v]
  // up to, not including, offsets_[v + 1].
  offsets_ = std::move(lists.offsets);
  adjacency_ = std::move(lists.neighbours);
}

std::uint64_t StableSetLocalSearch::nextRandom() {
  // splitmix64: small, fast, and the same on every platform.
  std::uint64_t z = (randomState_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int StableSetLocalSearch::randomBelow(int bound) {
  // The bound must be positive, since 0 would divide by zero; callers rule out an empty range
  // first.
  return static_cast<int>(nextRandom() % static_cast<std::uint64_t>(bound));
}

void StableSetLocalSearch::reset() {
  const int n = vertexCount();
  inSolution_.assign(n, 0);
  tightness_.assign(n, 0);
  solution_.reset(n, false);
  free_.reset(n, true);
  candidates_.clear();
  isCandidate_.assign(n, 0);
  lastChanged_.assign(n, 0);
  // The seed's own search runs as iteration 0, so a start value of 0 would pin every vertex during
  // it.
  pinned_.assign(n, -1);
  mark_.assign(n, 0);
  // Each user raises the stamp before marking, so a mark of 0 never counts as set.
  markStamp_ = 0;
  log_.clear();
  logging_ = false;
  iteration_ = 0;
}

void StableSetLocalSearch::VertexList::reset(int n, bool full) {
  items.clear();
  position.assign(n, -1);
  if (full) {
    for (int v = 0; v < n; ++v) add(v);
  }
}

void StableSetLocalSearch::VertexList::add(int v) {
  position[v] = static_cast<int>(items.size());
  items.push_back(v);
}

// The last item fills the gap, so the order changes: erasing 4 from {4, 7, 9} leaves {9, 7}.
// Position -1 is written last because v may itself be the last item. The vertex must be present,
// as its position is used as an index.
void StableSetLocalSearch::VertexList::erase(int v) {
  const int at = position[v];
  const int last = items.back();
  items[at] = last;
  position[last] = at;
  items.pop_back();
  position[v] = -1;
}

void StableSetLocalSearch::markCandidate(int x) {
  if (!isCandidate_[x]) {
    isCandidate_[x] = 1;
    candidates_.push_back(x);
  }
}

// Requires v to be free, that is outside with tightness 0. A neighbour leaves the free list only
// when its tightness goes from 0 to 1; at higher counts it has left already.
void StableSetLocalSearch::insert(int v) {
  inSolution_[v] = 1;
  solution_.add(v);
  free_.erase(v);
  for (const int* u = neighboursBegin(v); u != neighboursEnd(v); ++u) {
    if (++tightness_[*u] == 1) free_.erase(*u);
  }
  markCandidate(v);
  lastChanged_[v] = iteration_;
  if (logging_) log_.push_back({v, true});
}

void StableSetLocalSearch::remove(int v) {
  inSolution_[v] = 0;
  solution_.erase(v);
  for (const int* u = neighboursBegin(v); u != neighboursEnd(v); ++u) {
    // A neighbour that drops to 1 may give its remaining solution neighbour the second 1-tight
    // vertex a swap needs, so that one is looked at again.
    const int t = --tightness_[*u];
    if (t == 0) {
      free_.add(*u);
    } else if (t == 1) {
      markOwnerOfOneTight(*u);
    }
  }
  // No solution vertex has a neighbour in the solution, so v itself has tightness 0 and is free at
  // once.
  free_.add(v);
  lastChanged_[v] = iteration_;
  if (logging_) log_.push_back({v, false});
}

void StableSetLocalSearch::markOwnerOfOneTight(int u) {
  for (const int* w = neighboursBegin(u); w != neighboursEnd(u); ++w) {
    if (inSolution_[*w]) {
      markCandidate(*w);
      return;
    }
  }
}

void StableSetLocalSearch::insertAllFree() {
  while (!free_.items.empty()) {
    // Each insertion takes at least the chosen vertex off the free list, so the loop ends with a
    // maximal set.
    insert(free_.items[randomBelow(static_cast<int>(free_.items.size()))]);
  }
}

// Looks for two 1-tight neighbours of x that are not adjacent to each other. Their only solution
// neighbour is x, so both fit once it is gone and the set grows by one.
bool StableSetLocalSearch::trySwapAround(int x) {
  std::vector<int>& oneTight = oneTightBuffer_;
  oneTight.clear();
  for (const int* u = neighboursBegin(x); u != neighboursEnd(x); ++u) {
    if (tightness_[*u] == 1) oneTight.push_back(*u);
  }
  if (oneTight.size() < 2) return false;
  const int count = static_cast<int>(oneTight.size());
  const int start = randomBelow(count);
  for (int i = 0; i < count; ++i) {
    const int u = oneTight[(start + i) % count];
    // A new stamp invalidates all older marks without clearing the array.
    ++markStamp_;
    for (const int* w = neighboursBegin(u); w != neighboursEnd(u); ++w) mark_[*w] = markStamp_;
    for (int w : oneTight) {
      if (w != u && mark_[w] != markStamp_) {
        // x has to go first: only then are u and w free, as insert() requires. Inserting u leaves
        // w free because the two are not adjacent.
        remove(x);
        insert(u);
        insert(w);
        return true;
      }
    }
  }
  return false;
}

void StableSetLocalSearch::localSearch() {
  insertAllFree();
  while (!candidates_.empty()) {
    const int x = candidates_.back();
    candidates_.pop_back();
    isCandidate_[x] = 0;
    // A candidate may have left the solution since it was queued. A pinned one is dropped here,
    // and search() queues it again after unpinning.
    if (inSolution_[x] && pinned_[x] != iteration_ && trySwapAround(x)) insertAllFree();
  }
}

int StableSetLocalSearch::pickOutsideVertex() {
  const int n = vertexCount();
  int chosen = -1;
  for (int draw = 0; draw < kPerturbationDraws; ++draw) {
    int v = randomBelow(n);
    // Rejection: a stable set rarely holds most vertices; give up after a few.
    for (int tries = 0; inSolution_[v] && tries < 8; ++tries) v = randomBelow(n);
    if (inSolution_[v]) continue;
    if (chosen < 0 || lastChanged_[v] < lastChanged_[chosen]) chosen = v;
  }
  // Still -1 when every draw ended on a solution vertex.
  return chosen;
}

void StableSetLocalSearch::forceIn(int v) {
  for (const int* u = neighboursBegin(v); u != neighboursEnd(v); ++u) {
    // Once its solution neighbours are out, v has tightness 0 and can be inserted.
    if (inSolution_[*u]) remove(*u);
  }
  insert(v);
}

void StableSetLocalSearch::perturb() {
  // Mostly one vertex; now and then (about once per 2|S| iterations) i + 1
  // with probability 2^-i, those after the first two steps from it, so that
  // the change stays local.
  int k = 1;
  const int size = static_cast<int>(solution_.items.size());
  if (size > 0 && randomBelow(2 * size) == 0) {
    ++k;
    while (k < size && (nextRandom() & 1)) ++k;
  }
  const int first = pickOutsideVertex();
  if (first < 0) return;
  forceIn(first);
  pinned_[first] = iteration_;
  // This stamp marks the forced vertices until the end of the method; forceIn() does not raise it.
  ++markStamp_;
  mark_[first] = markStamp_;
  forced_.assign(1, first);
  for (int i = 1; i < k; ++i) {
    const int origin = forced_[randomBelow(static_cast<int>(forced_.size()))];
    // An isolated vertex has no neighbour to draw.
    if (neighboursBegin(origin) == neighboursEnd(origin)) break;
    const int* aAt = neighboursBegin(origin) +
                     randomBelow(static_cast<int>(neighboursEnd(origin) - neighboursBegin(origin)));
    const int a = *aAt;
    const int degreeA = static_cast<int>(neighboursEnd(a) - neighboursBegin(a));
    const int b = *(neighboursBegin(a) + randomBelow(degreeA));
    // A skipped draw still uses up its turn, so fewer than k vertices may be forced in.
    if (inSolution_[b]) continue;
    bool clashes = false;
    for (const int* w = neighboursBegin(b); w != neighboursEnd(b) && !clashes; ++w) {
      clashes = mark_[*w] == markStamp_;
    }
    // Forcing in a neighbour of an already forced vertex would throw that one out again.
    if (clashes) continue;
    forceIn(b);
    pinned_[b] = iteration_;
    mark_[b] = markStamp_;
    forced_.push_back(b);
  }
}

void StableSetLocalSearch::undoTo(std::size_t logSize) {
  // Logging must be off, or each undone move would append a new entry and the log would never
  // shrink.
  logging_ = false;
  while (log_.size() > logSize) {
    const Move move = log_.back();
    log_.pop_back();
    if (move.inserted) {
      remove(move.vertex);
    } else {
      insert(move.vertex);
    }
  }
  // Back at the local optimum it came from: nothing to look at.
  for (int x : candidates_) isCandidate_[x] = 0;
  candidates_.clear();
}

std::vector<int> StableSetLocalSearch::search(const std::vector<int>& seed,
                                              const LocalSearchBudget& budget,
                                              std::uint64_t randomSeed) {
  const int n = vertexCount();
  reset();
  randomState_ = randomSeed;
  for (int local : seed) {
    const int v = local - 1;
    // The range test comes first, so that inSolution_ is read only at a valid index.
    if (v < 0 || v >= n || inSolution_[v]) {
      throw std::invalid_argument("seed set names vertex " + std::to_string(local) +
                                  " twice or outside 1.." + std::to_string(n));
    }
    if (tightness_[v] != 0) {
      throw std::invalid_argument("seed set is not stable at vertex " + std::to_string(local));
    }
    insert(v);
  }
  localSearch();
  std::vector<int> best = solution_.items;
  const std::clock_t start = std::clock();
  long long lastImprovement = 0;
  for (iteration_ = 1; iteration_ <= budget.iterations; ++iteration_) {
    // With every vertex in the set nothing can improve; this also ends the search of an empty
    // graph before a vertex is drawn from none.
    if (static_cast<int>(best.size()) == n) break;
    if (budget.stallIterations > 0 && iteration_ - lastImprovement > budget.stallIterations) {
      break;
    }
    // The run's deadline ends the search as its own budget does: the best
    // set so far stands.
    if (iteration_ % kClockInterval == 0 &&
        ((budget.seconds > 0 && processorSecondsSince(start) > budget.seconds) ||
         processDeadline().passed())) {
      break;
    }
    const int before = static_cast<int>(solution_.items.size());
    // The log covers one iteration only, so undoTo(0) returns to the solution this iteration began
    // with.
    log_.clear();
    logging_ = true;
    forced_.clear();
    perturb();
    localSearch();
    // Then the forced vertices may go too, so that the iteration ends at a
    // local optimum.
    for (int v : forced_) {
      pinned_[v] = -1;
      if (inSolution_[v]) markCandidate(v);
    }
    localSearch();
    logging_ = false;
    const int after = static_cast<int>(solution_.items.size());
    if (after > static_cast<int>(best.size())) {
      best = solution_.items;
      lastImprovement = iteration_;
    }
    if (after < before) {
      // Worse than the current solution: kept with probability
      // 1 / (1 + delta * deltaBest), else undone.
      const long long delta = before - after;
      const long long deltaBest = static_cast<long long>(best.size()) - after;
      // With 10 vertices before, 8 after and a best of 11, delta is 2 and deltaBest 3, so the
      // result is kept once in 7 times. A result of equal size is always kept.
      if (randomBelow(static_cast<int>(1 + delta * deltaBest)) != 0) undoTo(0);
    }
  }
  for (int& v : best) ++v;
  std::sort(best.begin(), best.end());
  return best;
}
