#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CodingGraph.h"
#include "symmetry/GraphAutomorphisms.h"

namespace {

struct Named {
  std::string name;
  int n;
  std::vector<Edge> edges;
  std::string order;
  int orbits;
};

std::vector<Edge> cycle(int n) {
  std::vector<Edge> edges;
  for (int v = 1; v <= n; ++v) edges.push_back({v, v % n + 1});
  return edges;
}

std::vector<Edge> complete(int n) {
  std::vector<Edge> edges;
  for (int u = 1; u <= n; ++u)
    for (int v = u + 1; v <= n; ++v) edges.push_back({u, v});
  return edges;
}

std::vector<Edge> petersen() {
  std::vector<Edge> edges;
  for (int i = 0; i < 5; ++i) {
    edges.push_back({i + 1, (i + 1) % 5 + 1});  // outer cycle
    edges.push_back({i + 6, (i + 2) % 5 + 6});  // inner pentagram
    edges.push_back({i + 1, i + 6});            // spokes
  }
  return edges;
}

std::vector<Edge> cube() {
  std::vector<Edge> edges;
  for (int w = 0; w < 8; ++w)
    for (int bit = 1; bit < 8; bit <<= 1)
      if ((w & bit) == 0) edges.push_back({w + 1, (w | bit) + 1});
  return edges;
}

std::vector<Named> knownGroups() {
  std::vector<Edge> twoTriangles = {{1, 2}, {2, 3}, {1, 3}, {4, 5}, {5, 6}, {4, 6}};
  // Degrees 1, 2, 3, 3, 1, 2 with no two vertices of a degree alike: no
  // automorphism but the identity.
  std::vector<Edge> asymmetric = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {3, 6}, {4, 6}};
  // Two disjoint K_12: (12!)^2 * 2, past the exact range of a double.
  std::vector<Edge> twoK12 = complete(12);
  for (Edge e : complete(12)) twoK12.push_back({e.vertex1 + 12, e.vertex2 + 12});
  return {
      {"C5", 5, cycle(5), "10", 1},
      {"C8", 8, cycle(8), "16", 1},
      {"Petersen", 10, petersen(), "120", 1},
      {"K5", 5, complete(5), "120", 1},
      {"P4", 4, {{1, 2}, {2, 3}, {3, 4}}, "2", 2},
      {"Q3", 8, cube(), "48", 1},
      {"twoTriangles", 6, twoTriangles, "72", 1},
      {"asymmetric", 6, asymmetric, "1", 6},
      {"edgeless25", 25, {}, "15511210043330985984000000", 1},
      {"twoK12", 24, twoK12, "458885065605120000", 1},
      {"repeatedEdgesAndLoop", 3, {{1, 2}, {2, 1}, {2, 2}, {2, 3}}, "2", 2},
      {"1zc.128", 128, codingEdges("1zc", 128), "10080", 4},
  };
}

// Checked here independently of checkAutomorphism: the edge set, as pairs,
// mapped onto itself.
bool mapsEdgesOntoEdges(const std::vector<Edge>& edges, const std::vector<int>& perm) {
  std::set<std::pair<int, int>> pairs;
  for (Edge e : edges)
    if (e.vertex1 != e.vertex2)
      pairs.insert({std::min(e.vertex1, e.vertex2), std::max(e.vertex1, e.vertex2)});
  std::set<std::pair<int, int>> images;
  for (auto [u, v] : pairs) {
    const int a = perm[u - 1], b = perm[v - 1];
    images.insert({std::min(a, b), std::max(a, b)});
  }
  return images == pairs;
}

// For graphs small enough: the group order by trying every permutation.
long long bruteForceOrder(int n, const std::vector<Edge>& edges) {
  std::vector<int> perm(n);
  std::iota(perm.begin(), perm.end(), 1);
  long long count = 0;
  do {
    if (mapsEdgesOntoEdges(edges, perm)) ++count;
  } while (std::next_permutation(perm.begin(), perm.end()));
  return count;
}

TEST(GraphAutomorphisms, KnownGroups) {
  for (const Named& graph : knownGroups()) {
    SCOPED_TRACE(graph.name);
    const GraphAutomorphisms group = automorphismsOf(graph.n, graph.edges);
    ASSERT_TRUE(group.computed);
    EXPECT_EQ(group.order, graph.order);
    EXPECT_EQ(group.numOrbits, graph.orbits);
    EXPECT_NEAR(group.log10Order, std::log10(std::stod(graph.order)), 1e-9);
    ASSERT_EQ(static_cast<int>(group.orbitOf.size()), graph.n);
    for (const auto& generator : group.generators) {
      ASSERT_EQ(static_cast<int>(generator.size()), graph.n);
      EXPECT_TRUE(mapsEdgesOntoEdges(graph.edges, generator));
      // Orbits are closed under every generator.
      for (int v = 1; v <= graph.n; ++v)
        EXPECT_EQ(group.orbitOf[v - 1], group.orbitOf[generator[v - 1] - 1]);
    }
    if (graph.n <= 8) {
      EXPECT_EQ(std::to_string(bruteForceOrder(graph.n, graph.edges)), graph.order);
    }
  }
}

TEST(GraphAutomorphisms, PathOrbitsPairTheEnds) {
  const GraphAutomorphisms group = automorphismsOf(4, {{1, 2}, {2, 3}, {3, 4}});
  EXPECT_EQ(group.orbitOf, (std::vector<int>{1, 2, 2, 1}));
}

TEST(GraphAutomorphisms, TakesTheLocalNumbersOfANodeGraph) {
  std::vector<Vertex> vertices;
  for (int v = 1; v <= 5; ++v) vertices.push_back({v + 100, v});
  std::vector<Edge> edges = cycle(5);
  Graph graph(vertices, edges);
  const GraphAutomorphisms group = automorphismsOf(graph);
  ASSERT_TRUE(group.computed);
  EXPECT_EQ(group.order, "10");
  EXPECT_EQ(group.numOrbits, 1);
}

TEST(GraphAutomorphisms, OverTheBudgetIsNotComputed) {
  for (AutomorphismBudget budget :
       {AutomorphismBudget{127, 1000000, 0}, AutomorphismBudget{1000, 1119, 0}}) {
    const GraphAutomorphisms group = automorphismsOf(128, codingEdges("1zc", 128), budget);
    EXPECT_FALSE(group.computed);
    EXPECT_TRUE(group.generators.empty());
    EXPECT_TRUE(group.orbitOf.empty());
    EXPECT_TRUE(group.order.empty());
  }
}

TEST(GraphAutomorphisms, RefusesAWrongGenerator) {
  const std::vector<Edge> path = {{1, 2}, {2, 3}, {3, 4}};
  EXPECT_NO_THROW(checkAutomorphism(4, path, {4, 3, 2, 1}));
  const std::vector<std::vector<int>> wrong = {
      {2, 1, 3, 4},     // maps the edge {2, 3} onto the non-edge {1, 3}
      {1, 1, 3, 4},     // not a permutation
      {1, 2, 3, 5},     // a vertex outside the graph
      {1, 2, 3},        // too short
      {1, 2, 3, 4, 5},  // too long
  };
  for (const auto& perm : wrong) EXPECT_THROW(checkAutomorphism(4, path, perm), WrongAutomorphism);
}

TEST(GraphAutomorphisms, RefusesEdgesOutsideTheGraph) {
  EXPECT_THROW(automorphismsOf(3, {{1, 4}}), std::invalid_argument);
}

TEST(GraphAutomorphisms, SummaryLine) {
  EXPECT_EQ(symmetrySummary(automorphismsOf(128, codingEdges("1zc", 128)), 0.0123),
            "symmetry: group order 10080, 4 vertex orbits (0.01 s)");
  EXPECT_EQ(symmetrySummary(automorphismsOf(5, cycle(5)), 0.0),
            "symmetry: group order 10, 1 vertex orbit (0.00 s)");
  EXPECT_EQ(symmetrySummary(automorphismsOf(5, cycle(5), {4, 100, 0}), 0.0),
            "symmetry: not computed, over the budget (0.00 s)");
}

TEST(GraphAutomorphisms, MultipliesDecimalsExactly) {
  EXPECT_EQ(multiplyDecimal("1", 10080), "10080");
  EXPECT_EQ(multiplyDecimal("99999999999999999999", 99), "9899999999999999999901");
  EXPECT_EQ(multiplyDecimal("12345", 0), "0");
}

}  // namespace
