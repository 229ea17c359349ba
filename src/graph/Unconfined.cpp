#include "graph/Unconfined.h"

#include <limits>

namespace {

// Past this many vertices a confining set is taken as confining: the test
// of one vertex stays cheap, and stopping early only keeps the vertex.
constexpr int kMaxConfiningSet = 64;

}  // namespace

namespace {

// inSet marks the members of S, inSetNeighbours[x] counts x's neighbours in
// S; both are all zero between two tests.
struct ConfiningScratch {
  explicit ConfiningScratch(int n) : inSet(n, 0), inSetNeighbours(n, 0) {}
  std::vector<char> inSet;
  std::vector<int> inSetNeighbours;
};

bool unconfinedWith(const AdjacencyLists& adjacency, const std::vector<char>& alive, int v,
                    int maxSetSize, ConfiningScratch& scratch) {
  std::vector<char>& inSet = scratch.inSet;
  std::vector<int>& inSetNeighbours = scratch.inSetNeighbours;
  std::vector<int> members;
  std::vector<int> touched;
  const auto add = [&](int s) {
    inSet[s] = 1;
    members.push_back(s);
    for (const int* x = adjacency.begin(s); x != adjacency.end(s); ++x) {
      if (!alive[*x]) continue;
      if (inSetNeighbours[*x]++ == 0) touched.push_back(*x);
    }
  };
  const auto inClosedNeighbourhood = [&](int x) { return inSet[x] || inSetNeighbours[x] > 0; };
  add(v);
  bool unconfined = false;
  while (true) {
    int fewest = std::numeric_limits<int>::max();
    int extension = -1;
    for (const int u : touched) {
      if (inSet[u] || inSetNeighbours[u] != 1) continue;
      int outside = 0;
      int first = -1;
      for (const int* y = adjacency.begin(u); y != adjacency.end(u) && outside < 2; ++y) {
        if (alive[*y] && !inClosedNeighbourhood(*y)) {
          if (outside++ == 0) first = *y;
        }
      }
      if (outside < fewest) {
        fewest = outside;
        extension = first;
        if (fewest == 0) break;
      }
    }
    if (fewest == 0) {
      unconfined = true;
      break;
    }
    if (fewest != 1 || static_cast<int>(members.size()) >= maxSetSize) break;
    add(extension);
  }
  for (const int s : members) inSet[s] = 0;
  for (const int x : touched) inSetNeighbours[x] = 0;
  return unconfined;
}

}  // namespace

bool isUnconfined(const AdjacencyLists& adjacency, const std::vector<char>& alive, int v,
                  int maxSetSize) {
  ConfiningScratch scratch(adjacency.vertexCount());
  return unconfinedWith(adjacency, alive, v, maxSetSize, scratch);
}

UnconfinedDeletion deleteUnconfinedVertices(const Graph& graph) {
  const AdjacencyLists adjacency = adjacencyLists(graph);
  const int n = adjacency.vertexCount();
  std::vector<char> alive(n, 1);
  ConfiningScratch scratch(n);
  UnconfinedDeletion result;
  bool deletedOne = true;
  while (deletedOne) {
    deletedOne = false;
    for (int v = 0; v < n; ++v) {
      // Each test is on the graph as the deletions so far left it.
      if (alive[v] && unconfinedWith(adjacency, alive, v, kMaxConfiningSet, scratch)) {
        alive[v] = 0;
        deletedOne = true;
      }
    }
  }
  for (int v = 0; v < n; ++v) {
    (alive[v] ? result.kept : result.deleted).push_back(v + 1);
  }
  return result;
}
