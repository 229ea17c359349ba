#pragma once

#include <vector>

#include "graph/Graph.h"

// What the safe reductions leave of a graph: the vertices they put into the
// stable set and the vertices that stay, both as local numbers, increasing.
// Every other vertex is deleted. Some maximum stable set of the graph consists
// of `taken` and a maximum stable set of the subgraph induced by `kept`.
struct ReducedVertices {
  std::vector<int> taken;
  std::vector<int> kept;
};

// Applies, until none applies, three rules that each keep a maximum stable
// set:
//   - an isolated vertex is taken;
//   - a simplicial vertex (its neighbours form a clique) is taken and its
//     neighbours are deleted;
//   - a vertex v with a neighbour u whose closed neighbourhood lies inside
//     that of v is deleted (u can replace v in any stable set).
// Nothing is contracted or merged, so what is kept induces a subgraph of the
// input graph.
ReducedVertices reduceGraph(const Graph& graph);
