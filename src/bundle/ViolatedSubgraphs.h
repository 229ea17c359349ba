#pragma once

#include <map>
#include <vector>

// Subgraphs chosen where their exact-subgraph constraints cut a theta
// matrix: each candidate I is scored by the distance of the principal
// submatrix X_I from the convex hull of the matrices s s' of the stable sets
// s of the subgraph (zero when the constraint holds), and the farthest are
// kept.

// The distance, in the Frobenius norm, of X_I from that hull, by pairwise
// Frank-Wolfe steps with exact line search from the nearest stable set.
// `subgraph` holds local numbers 1..n, `adjacency` is the n x n 0/1 table
// and `packedX` the packed lower triangle of X over the vertices
// (X(r, c) at r (r - 1) / 2 + c - 1 for r >= c).
double hullDistance(const std::vector<int>& subgraph, const int* adjacency, int n,
                    const std::vector<double>& packedX);

// Of `candidates`, the `count` farthest from their hulls (all of them when
// there are fewer), in decreasing order of distance.
std::vector<std::vector<int>> farthestSubgraphs(const std::vector<std::vector<int>>& candidates,
                                                int count, const int* adjacency, int n,
                                                const std::vector<double>& packedX);
