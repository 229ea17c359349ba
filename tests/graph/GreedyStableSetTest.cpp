#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/Adjacency.h"
#include "graph/GreedyStableSet.h"
#include "support/Fixtures.h"
#include "support/ReferenceRounding.h"

namespace {

// Random graphs with what a node graph may hold besides simple edges: loops,
// repeated and reversed edges, and (after fixing vertices) local numbers that
// are no longer the global ones.
struct GraphCase {
  std::string name;
  Graph graph;
};

std::vector<GraphCase> graphCases() {
  std::vector<GraphCase> cases;
  cases.push_back({"E1", fixtures::edgeless(1)});
  cases.push_back({"E40", fixtures::edgeless(40)});
  cases.push_back({"K12", fixtures::complete(12)});
  cases.push_back({"Petersen", fixtures::petersen()});
  for (int n : {25, 80, 160})
    for (double p : {0.05, 0.3, 0.8})
      for (std::uint32_t seed : {1u, 2u}) {
        cases.push_back(
            {"G(" + std::to_string(n) + ", " + std::to_string(p) + ") seed " + std::to_string(seed),
             fixtures::randomGraph(n, p, seed)});
      }
  std::vector<Edge> messy = fixtures::randomEdges(60, 0.2, 7);
  const std::size_t simple = messy.size();
  for (std::size_t i = 0; i < simple; i += 3) messy.push_back({messy[i].vertex2, messy[i].vertex1});
  for (int v = 1; v <= 60; v += 7) messy.push_back({v, v});
  cases.push_back({"loops and repeated edges", fixtures::makeGraph(60, messy)});
  Graph node = fixtures::randomGraph(90, 0.15, 11);
  node.fixVertex(5, 1);
  node.fixVertex(17, 0);
  node.fixVertex(1, 1);
  cases.push_back({"node graph after fixing", node});
  return cases;
}

// Value vectors that stress the choice: distinct values, many ties, all equal,
// infinities and NaNs (one of them on the first vertex).
std::vector<std::pair<std::string, std::vector<float>>> valueCases(int n, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> level(0, 3);
  std::vector<float> distinct(n), ties(n), special(n);
  for (int i = 0; i < n; ++i) {
    distinct[i] = unit(generator);
    ties[i] = 0.25f * level(generator);
    special[i] = unit(generator);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; i += 5) special[i] = nan;
  for (int i = 2; i < n; i += 9) special[i] = inf;
  for (int i = 3; i < n; i += 11) special[i] = -inf;
  std::vector<float> nanLater = special;
  if (n > 1) nanLater[0] = 0.5f;
  return {{"distinct", distinct},
          {"ties", ties},
          {"all equal", std::vector<float>(n, 0.7f)},
          {"NaN first", special},
          {"NaN later", nanLater}};
}

// Stable as the bounds see it: a loop is no constraint on a stable set.
bool noTwoAdjacent(const Graph& graph, const std::vector<int>& set) {
  const std::vector<int> table = adjacencyTable(graph);
  const std::size_t n = static_cast<std::size_t>(graph.numVertices);
  for (int u : set)
    for (int v : set)
      if (table[(u - 1) * n + (v - 1)] == 1) return false;
  return true;
}

TEST(GreedyStableSet, RoundingTakesTheSameSetsInTheSameOrderAsTheEdgeScan) {
  std::uint32_t seed = 100;
  for (const GraphCase& c : graphCases()) {
    const AdjacencyLists adjacency = adjacencyLists(c.graph);
    for (const auto& [kind, values] : valueCases(c.graph.numVertices, ++seed)) {
      const std::vector<int> fast = greedyStableSetByValue(c.graph, adjacency, values);
      EXPECT_EQ(fast, reference::roundingByValue(c.graph, values)) << c.name << ", " << kind;
      EXPECT_TRUE(noTwoAdjacent(c.graph, fast)) << c.name << ", " << kind;
    }
  }
}

TEST(GreedyStableSet, FirstFitTakesTheSameSetAsTheEdgeScan) {
  for (const GraphCase& c : graphCases()) {
    EXPECT_EQ(greedyStableSetInListOrder(c.graph, adjacencyLists(c.graph)),
              reference::firstFit(c.graph))
        << c.name;
  }
}

TEST(Adjacency, ListsHoldTheTablesNeighboursInIncreasingOrder) {
  for (const GraphCase& c : graphCases()) {
    const int n = c.graph.numVertices;
    const AdjacencyLists lists = adjacencyLists(c.graph);
    const std::vector<int> table = adjacencyTable(c.graph);
    ASSERT_EQ(lists.vertexCount(), n) << c.name;
    for (int v = 0; v < n; ++v) {
      std::vector<int> expected;
      for (int w = 0; w < n; ++w)
        if (table[static_cast<std::size_t>(v) * n + w] == 1) expected.push_back(w);
      EXPECT_EQ(std::vector<int>(lists.begin(v), lists.end(v)), expected)
          << c.name << ", vertex " << v + 1;
    }
  }
}

TEST(Adjacency, AnEdgeOutsideTheVertexRangeIsMisuse) {
  for (const Edge& bad : {Edge{0, 2}, Edge{2, 4}, Edge{-1, 1}}) {
    Graph g = fixtures::makeGraph(3, {{1, 2}, bad});
    EXPECT_THROW(adjacencyLists(g), std::invalid_argument) << bad.vertex1 << "-" << bad.vertex2;
  }
}

}  // namespace
