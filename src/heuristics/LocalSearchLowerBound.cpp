#include "heuristics/LocalSearchLowerBound.h"

#include <algorithm>
#include <vector>

#include "graph/Graph.h"
#include "run/RunSeed.h"

namespace {

// Iterations per vertex, in all and in a row without a larger set, and
// processor seconds per 512 vertices or million edges of the whole-graph
// search (at least one, at most ten); on the coding graphs of 512 vertices
// the best known sets come after 10^5 to 10^6 iterations of about 2
// microseconds. Small graphs end early by the stall limit; the limit of
// processor seconds guards a slow machine.
constexpr long long kWholeIterationsPerVertex = 2000;
constexpr long long kWholeStallPerVertex = 500;
constexpr long long kMinStallIterations = 10000;
constexpr double kWholeSecondsPer512 = 1.0;
constexpr double kWholeSecondsPerMillionEdges = 1.0;
constexpr double kWholeSecondsCap = 10.0;
// A node gets a twentieth of that, and a tenth of a second at most.
constexpr long long kNodeIterationsPerVertex = 100;
constexpr double kNodeSecondsCap = 0.1;

bool isStableIn(const Graph& graph, const std::vector<int>& set) {
  std::vector<char> member(graph.numVertices, 0);
  for (int v : set) {
    if (v < 1 || v > graph.numVertices || member[v - 1]) return false;
    member[v - 1] = 1;
  }
  for (const Edge& e : graph.edges) {
    if (e.vertex1 != e.vertex2 && member[e.vertex1 - 1] && member[e.vertex2 - 1]) return false;
  }
  return true;
}

}  // namespace

LocalSearchLowerBound::LocalSearchLowerBound(std::unique_ptr<LowerBoundComputation> rounding)
    : rounding_(std::move(rounding)) {}

LocalSearchLowerBound::~LocalSearchLowerBound() = default;

LocalSearchBudget LocalSearchLowerBound::wholeGraphBudget(int n, long long m) {
  const double seconds = std::min(
      kWholeSecondsCap, std::max(kWholeSecondsPer512 * n / 512.0,
                                 kWholeSecondsPerMillionEdges * static_cast<double>(m) / 1e6));
  return {kWholeIterationsPerVertex * n, std::max(kMinStallIterations, kWholeStallPerVertex * n),
          std::max(seconds, kWholeSecondsPer512)};
}

LocalSearchBudget LocalSearchLowerBound::nodeBudget(int n) {
  return {kNodeIterationsPerVertex * n, 0, kNodeSecondsCap};
}

int LocalSearchLowerBound::getLowerBound(Graph* graph, int& lowerBound, int* x) {
  const int n = graph->numVertices;
  if (n == 0) return 0;
  std::vector<int> rounded(n, 0);
  int roundedSize = 0;
  const int status = rounding_->getLowerBound(graph, roundedSize, rounded.data());
  if (status != 0) return status;
  std::vector<int> seed;
  for (int v = 1; v <= n; ++v) {
    if (rounded[v - 1] == 1) seed.push_back(v);
  }
  if (!isStableIn(*graph, seed)) seed.clear();
  const bool whole = firstCall_ && lowerBound <= 0;
  firstCall_ = false;
  std::vector<int> best = seed;
  if (whole || static_cast<int>(seed.size()) >= lowerBound - kNearIncumbent) {
    const LocalSearchBudget budget = whole ? wholeGraphBudget(n, graph->numEdges) : nodeBudget(n);
    std::vector<int> found = StableSetLocalSearch(*graph).search(
        seed, budget, runSeed().value_or(kRandomSeed) + calls_++);
    if (found.size() > best.size() && isStableIn(*graph, found)) best = std::move(found);
  }
  if (static_cast<int>(best.size()) > lowerBound) {
    lowerBound = static_cast<int>(best.size());
    std::fill(x, x + n, 0);
    for (int v : best) x[v - 1] = 1;
  }
  return 0;
}

LowerBoundComputation* withLocalSearch(LowerBoundComputation* rounding, bool searched) {
  if (!searched) return rounding;
  return new LocalSearchLowerBound(std::unique_ptr<LowerBoundComputation>(rounding));
}
