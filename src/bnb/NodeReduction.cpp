#include "bnb/NodeReduction.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "graph/BitsetStableSet.h"
#include "graph/CliqueCover.h"
#include "graph/Components.h"
#include "graph/LpReduction.h"
#include "graph/Reductions.h"
#include "graph/SmallStableSet.h"
#include "graph/Unconfined.h"

namespace {

// Search nodes one small component may take (a few milliseconds at most);
// a component that needs more is left to the bounds.
constexpr long kSmallComponentBudget = 50000;

// The bitset search gets its whole budget only where the greedy clique cover
// bounds the node's graph within kCloseGap of the floor, and a twentieth of
// it elsewhere. On the 512-word coding graphs (1et, 1tc: bench/RESULTS.md)
// a search that proved its node within a million search nodes had started
// with a gap of at most 12, nearly all of them at most 8, while the nodes
// that started further off ran out of any budget; a short try still settles
// the graphs where an optimum is found and proved at once (the Steiner
// triple graphs with no incumbent yet).
constexpr int kCloseGap = 8;
constexpr long long kFarBudgetShare = 20;

}  // namespace

namespace {

// Takes `taken` into the node and keeps only `kept`; returns how many
// vertices left the graph.
int restrictNode(Subproblem& node, const std::vector<int>& taken, const std::vector<int>& kept) {
  const int before = node.graph.numVertices;
  if (static_cast<int>(kept.size()) == before) {
    return 0;
  }
  node.restrictTo(taken, kept);
  return before - node.graph.numVertices;
}

}  // namespace

int reduceNode(Subproblem& node) {
  const ReducedVertices reduced = reduceGraph(node.graph);
  return restrictNode(node, reduced.taken, reduced.kept);
}

int lpReduceNode(Subproblem& node) {
  const ReducedVertices reduced = lpReduceGraph(node.graph);
  return restrictNode(node, reduced.taken, reduced.kept);
}

int deleteUnconfined(Subproblem& node) {
  return restrictNode(node, {}, deleteUnconfinedVertices(node.graph).kept);
}

int solveSmallComponents(Subproblem& node, int searchVertices) {
  const int before = node.graph.numVertices;
  std::vector<int> taken;
  std::vector<int> kept;
  const std::vector<std::vector<int>> components = connectedComponents(node.graph);
  for (const std::vector<int>& component : components) {
    std::optional<std::vector<int>> best;
    const int size = static_cast<int>(component.size());
    if (size <= kSmallStableSetVertices) {
      best = smallMaximumStableSet(inducedSubgraph(node.graph, component), kSmallComponentBudget);
    } else if (size <= searchVertices && components.size() > 1) {
      // Exact answers only: the set is a maximum one of the component.
      const BitsetSearchResult result =
          bitsetMaximumStableSet(inducedSubgraph(node.graph, component), -1, kSmallComponentBudget);
      if (result.outcome == BitsetOutcome::Optimum) best = result.set;
    }
    if (best) {
      for (int l : *best) {
        taken.push_back(component[l - 1]);
      }
    } else {
      kept.insert(kept.end(), component.begin(), component.end());
    }
  }
  if (static_cast<int>(kept.size()) == before) {
    return 0;
  }
  std::sort(taken.begin(), taken.end());
  std::sort(kept.begin(), kept.end());
  node.restrictTo(taken, kept);
  return before - node.graph.numVertices;
}

int cliqueCoverBound(const Subproblem& node) {
  return node.constantTerm + static_cast<int>(greedyCliqueCover(node.graph).size());
}

NodeSearch searchNode(Subproblem& node, int lb, long long budget) {
  // Only a set of more than lb - constantTerm vertices of the graph matters.
  const int floor = lb - node.constantTerm;
  const int gap = static_cast<int>(greedyCliqueCover(node.graph).size()) - floor;
  const long long steps = gap <= kCloseGap ? budget : std::max(1LL, budget / kFarBudgetShare);
  const BitsetSearchResult result =
      bitsetMaximumStableSet(node.graph, floor, static_cast<long>(steps));
  switch (result.outcome) {
    case BitsetOutcome::Optimum:
      node.restrictTo(result.set, {});
      node.upperBound = std::min(node.upperBound, static_cast<double>(node.constantTerm));
      return NodeSearch::Solved;
    case BitsetOutcome::NoneAbove:
      node.upperBound = std::min(node.upperBound, static_cast<double>(lb));
      return NodeSearch::Pruned;
    case BitsetOutcome::GaveUp:
      break;
  }
  return NodeSearch::Undecided;
}
