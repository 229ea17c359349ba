#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "graph/Graph.h"

// The automorphism group of a graph, computed by nauty. Permutations act on
// local vertex numbers: perm[v - 1] is the image of local vertex v, itself a
// local number. Every generator is checked against the graph's edges before
// it is returned, so a caller may use them without further checks.
struct GraphAutomorphisms {
  // False when the budget refused the graph or the search was stopped: then
  // every other field is empty and the group is unknown, not trivial.
  bool computed = false;
  std::vector<std::vector<int>> generators;
  // orbitOf[v - 1]: the smallest local number in the orbit of v.
  std::vector<int> orbitOf;
  int numOrbits = 0;
  // The order of the group, exact, in decimal.
  std::string order;
  double log10Order = 0.0;
};

// How much a call may spend; a graph beyond it is not looked at.
struct AutomorphismBudget {
  int maxVertices = 200000;
  long long maxEdges = 20000000;
  // Wall-clock seconds of the search itself; when spent, nauty is stopped
  // and the result is "not computed". 0: no limit.
  double maxSeconds = 10.0;
};

// A generator that is no automorphism of the graph: a fault of the library
// or of the translation to it, never something to go on with.
class WrongAutomorphism : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

GraphAutomorphisms automorphismsOf(const Graph& graph, const AutomorphismBudget& budget = {});

// The same for a graph given as a vertex count and edges between 1-based
// vertex numbers (loops and repeated edges are ignored).
GraphAutomorphisms automorphismsOf(int numVertices, const std::vector<Edge>& edges,
                                   const AutomorphismBudget& budget = {});

// Throws WrongAutomorphism unless perm (perm[v - 1] the image of v, as in
// GraphAutomorphisms) is a permutation of 1..numVertices that maps
// every edge onto an edge.
void checkAutomorphism(int numVertices, const std::vector<Edge>& edges,
                       const std::vector<int>& perm);

// "symmetry: group order 10080, 4 vertex orbits (0.01 s)", or "symmetry:
// not computed (...)" for a group over the budget.
std::string symmetrySummary(const GraphAutomorphisms& group, double seconds);

// decimal times factor, in decimal; the group order is built up from the indices
// nauty reports level by level, so that it stays exact past a double.
std::string multiplyDecimal(const std::string& decimal, long long factor);
