#pragma once

#include "bnb/Subproblem.h"

// The combinatorial steps a worker applies to a node before its bounds. Each
// keeps the best stable set reachable in the node's subtree: the vertices it
// fixes to 1 go into `stableSet` and `constantTerm` as a branching fix does,
// the others leave the graph, which stays an induced subgraph of the input.

// The safe reductions of graph/Reductions. Returns the number of vertices
// that left the graph.
int reduceNode(Subproblem& node);

// Solves every component of up to kSmallStableSetVertices vertices exactly
// (within a search budget) and fixes its maximum stable set. Returns the
// number of vertices that left the graph.
int solveSmallComponents(Subproblem& node);

// constantTerm + the number of cliques of a greedy clique cover of the
// node's graph: a proven upper bound of the node.
int cliqueCoverBound(const Subproblem& node);
