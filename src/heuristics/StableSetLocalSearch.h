#pragma once

#include <cstdint>
#include <vector>

class Graph;

// How long one search may run: a number of perturbations, a number of them
// in a row that may pass without a larger set (0: no such limit) and, as a
// safety net on a slow machine, a limit of processor seconds (0: none). A run
// repeats exactly when the clock does not stop it.
struct LocalSearchBudget {
  long long iterations;
  long long stallIterations;
  double seconds;
};

// Iterated local search for large stable sets (Andrade, Resende and Werneck,
// "Fast local search for the maximum independent set problem", 2012): the
// current solution is made maximal and then improved by (1,2)-swaps (one
// solution vertex out, two of its neighbours in) until none is left; each
// iteration then forces one or a few outside vertices in, searches again, and
// keeps or undoes the change by the acceptance rule of the paper. The
// vertices just forced in stay in during a first search after it, which
// would otherwise often just undo the perturbation, and may go in a second. Moves cost
// O(degree) on adjacency lists; the tightness of every vertex (its neighbours
// in the solution) is kept up to date.
class StableSetLocalSearch {
 public:
  // Adjacency of `graph` by local number; loops and repeated edges are no
  // constraint on a stable set and are left out.
  explicit StableSetLocalSearch(const Graph& graph);

  // A maximal stable set (local numbers, increasing) at least as large as
  // `seed`, which must be a stable set of the graph; std::invalid_argument
  // otherwise. The same seed set, budget and random seed give the same set.
  std::vector<int> search(const std::vector<int>& seed, const LocalSearchBudget& budget,
                          std::uint64_t randomSeed);

  int vertexCount() const { return static_cast<int>(offsets_.size()) - 1; }

 private:
  struct Move {
    int vertex;
    bool inserted;
  };
  // Vertices in no particular order, with O(1) insertion and removal.
  struct VertexList {
    std::vector<int> items;
    std::vector<int> position;  // in items, -1 when absent
    void reset(int n, bool full);
    void add(int v);
    void erase(int v);
  };

  void reset();
  void insert(int v);
  void remove(int v);
  // The solution neighbour of a 1-tight vertex becomes a candidate for a swap.
  void markOwnerOfOneTight(int u);
  void markCandidate(int x);
  void insertAllFree();
  // One improving (1,2)-swap around solution vertex x, if there is one.
  bool trySwapAround(int x);
  void localSearch();
  void perturb();
  void forceIn(int v);
  int pickOutsideVertex();
  void undoTo(std::size_t logSize);
  std::uint64_t nextRandom();
  int randomBelow(int bound);

  const int* neighboursBegin(int v) const { return adjacency_.data() + offsets_[v]; }
  const int* neighboursEnd(int v) const { return adjacency_.data() + offsets_[v + 1]; }

  std::vector<int> offsets_;
  std::vector<int> adjacency_;

  std::vector<char> inSolution_;
  std::vector<int> tightness_;
  VertexList solution_;
  // Outside the solution with no neighbour in it.
  VertexList free_;
  std::vector<int> candidates_;
  std::vector<char> isCandidate_;
  std::vector<long long> lastChanged_;
  // The iteration that forced a vertex in: the search right after it may not
  // take it out again, or a swap could simply undo the perturbation.
  std::vector<long long> pinned_;
  std::vector<int> forced_;
  // The 1-tight neighbours of the vertex trySwapAround looks at.
  std::vector<int> oneTightBuffer_;
  std::vector<int> mark_;
  int markStamp_ = 0;
  std::vector<Move> log_;
  bool logging_ = false;
  long long iteration_ = 0;
  std::uint64_t randomState_ = 0;
};
