#pragma once

#include "graph/Graph.h"
#include "graph/Reductions.h"

// The LP reduction (Nemhauser and Trotter) with the crown rule, until neither
// applies. Its witness is a half-integral optimum x of the edge relaxation
// (max sum x, x_u + x_v <= 1 on every edge, 0 <= x <= 1): some maximum stable
// set contains every vertex with x_v = 1 and none with x_v = 0, so the first
// are taken and the second deleted.
//
// The optimum comes from the bipartite double cover (a copy v_L and v_R of
// each vertex, v_L ~ u_R for every edge uv): for a minimum vertex cover C of
// the cover graph, x_v = 1 - (|C & {v_L}| + |C & {v_R}|) / 2 is feasible, and
// it is optimal because |C| equals a maximum matching (Hopcroft-Karp), which
// bounds every fractional stable set by n - |C| / 2. Two covers are used:
//   - Koenig's cover from the alternating paths of the unmatched left copies
//     (the classic reduction);
//   - on a graph where that cover leaves every vertex at 1/2 (the matching is
//     perfect), a cover chosen from the strongly connected components of the
//     matching's residual digraph, which finds the crowns that the first one
//     cannot tell from the all-1/2 point. Every minimum cover is a closed set
//     of that digraph, so each choice is checked to cover every edge before
//     it is used.
// A bipartite graph is solved completely: nothing is kept.
ReducedVertices lpReduceGraph(const Graph& graph);
