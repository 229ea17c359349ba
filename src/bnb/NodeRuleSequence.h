#pragma once

#include <functional>
#include <vector>

#include "bnb/NodeRules.h"
#include "bnb/Subproblem.h"

class Graph;

// The sequence a worker of either program applies to one node, with the
// rules that are on: the combinatorial steps first, then the bounds.

// Reduces the node (the safe reductions, then the LP reduction), solves its
// small components, applies the clique-cover bound and, on a small enough
// graph, the bitset search. True when the clique-cover bound or the search
// shows that the node cannot beat lb: it is pruned without a semidefinite
// bound. A search that solves the node leaves it with an empty graph and its
// optimum fixed, for the bounds to confirm and report.
// What the rules did to the nodes they were applied to, summed.
struct NodeRuleCounts {
  long long reducedVertices = 0;     // taken or deleted by the safe reductions
  long long lpVertices = 0;          // taken or deleted by the LP reduction
  long long unconfinedVertices = 0;  // deleted as unconfined
  long long componentVertices = 0;   // in components solved exactly
  long long searchesSettled = 0;     // nodes the bitset search solved or pruned

  NodeRuleCounts& operator+=(const NodeRuleCounts& other);
};
bool applyRulesBeforeBounds(const NodeRules& rules, Subproblem& node, int lb,
                            NodeRuleCounts* counts = nullptr);

// Tries to solve the node by the combinatorial rules that are on alone: the
// safe reductions, the LP reduction and the unconfined rule (repeated while
// one of them deletes anything), the small components (and the larger ones
// the bitset search takes), then the bitset search on a graph of at
// most rules.bitsetVertices vertices, with a budget of search nodes that
// doubles from try to try for as long as `timeLeft` says a try of twice the
// last one's time fits. True when the node's graph is empty: every vertex
// decided, node.stableSet a maximum stable set of the node (the search
// finished, so its answer is exact). False leaves the node reduced but
// undecided.
bool solveByRules(const NodeRules& rules, Subproblem& node,
                  const std::function<bool(double seconds)>& timeLeft);

// Where the time of boundNode went.
struct NodeBoundSeconds {
  double upper = 0.0;
  double lower = 0.0;
};

// The node's upper bound (one computation may stop once it proves that the
// node cannot beat lb) and a stable set against the larger of g_lowerBound
// and `incumbent`, written to x[0..xLength) when it beats g_lowerBound. A
// graph that falls apart into components is bounded component by component;
// all of that time counts as upper-bound time.
NodeBoundSeconds boundNode(const NodeRules& rules, Subproblem& node, int lb, int incumbent, int* x,
                           int xLength);

// The size of a graph.
struct GraphSize {
  long long vertices = 0;
  long long edges = 0;
};

// The graphs whose semidefinite bounds a node of `graph` needs once the rules
// that are on have reduced it (the LP reduction included) and solved its small
// components: the graph
// that is left, or each of its larger components when nodes are bounded by
// components; none when nothing is left. (A small component that the exact
// search cannot finish within its budget is left out: its bound is too small
// to matter.) The clique cover, which may settle the node before any bound,
// is not tried, so the answer errs on the side of a bound. `graph` is not
// copied unless the reductions leave some of it.
std::vector<GraphSize> boundedPieces(const NodeRules& rules, const Graph& graph);

// The vertex the ramp-up splits a node on before it has a bound of its own:
// the first of largest degree (local number); 0 for a graph without edges,
// which is not worth splitting.
int rampUpBranchVertex(const Graph& graph);
