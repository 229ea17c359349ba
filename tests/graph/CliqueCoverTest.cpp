/*
 * Checks greedyCliqueCover by what a cover must satisfy, not by which cliques it picks. One helper
 * verifies that a result splits the vertices into cliques, and every test passes its cover through
 * it. The tests then add a size check where one is available: an exact count for small known
 * graphs, a lower bound for random ones.
 */
#include <gtest/gtest.h>

#include "graph/CliqueCover.h"
#include "support/Fixtures.h"

namespace {

// Every vertex in exactly one part, every part a clique.
void expectPartitionIntoCliques(const Graph& graph, const std::vector<std::vector<int>>& cover) {
  // Vertices are numbered from 1, so slot 0 stays unused.
  std::vector<int> seen(graph.numVertices + 1, 0);
  for (const std::vector<int>& clique : cover) {
    ASSERT_FALSE(clique.empty());
    for (std::size_t i = 0; i < clique.size(); ++i) {
      // These range checks must come before the increment, since they keep the index inside seen.
      ASSERT_GE(clique[i], 1);
      ASSERT_LE(clique[i], graph.numVertices);
      ++seen[clique[i]];
      for (std::size_t j = i + 1; j < clique.size(); ++j) {
        // A two-vertex set is stable exactly when its vertices are not adjacent.
        EXPECT_FALSE(fixtures::isStableSetOf(graph, {clique[i], clique[j]}))
            << clique[i] << " and " << clique[j] << " share a clique but are not adjacent";
      }
    }
  }
  for (int v = 1; v <= graph.numVertices; ++v) {
    EXPECT_EQ(seen[v], 1) << "vertex " << v;
  }
}

TEST(CliqueCover, KnownGraphsGetTheCoverTheirStructureAllows) {
  struct KnownCover {
    Graph graph;
    std::size_t cliques;
  };
  // A 5-cycle has no triangle, so a clique covers at most two of its five vertices and three are
  // needed.
  for (const KnownCover& c :
       {KnownCover{fixtures::complete(6), 1}, KnownCover{fixtures::edgeless(5), 5},
        KnownCover{fixtures::cycle(5), 3}, KnownCover{fixtures::path(6), 3},
        KnownCover{Graph(), 0}}) {
    const std::vector<std::vector<int>> cover = greedyCliqueCover(c.graph);
    expectPartitionIntoCliques(c.graph, cover);
    EXPECT_EQ(cover.size(), c.cliques) << c.graph.numVertices << " vertices";
  }
}

TEST(CliqueCover, IsAPartitionIntoCliquesNeverBelowAlphaOnRandomGraphs) {
  for (const double p : {0.05, 0.2, 0.5, 0.8}) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE("p " + std::to_string(p) + " seed " + std::to_string(seed));
      const Graph graph = fixtures::randomGraph(26, p, seed);
      const std::vector<std::vector<int>> cover = greedyCliqueCover(graph);
      expectPartitionIntoCliques(graph, cover);
      // A clique holds at most one vertex of a stable set, so no cover can have fewer cliques than
      // alpha.
      EXPECT_GE(static_cast<int>(cover.size()), fixtures::stabilityNumber(graph));
    }
  }
  // More than one word of bits per row.
  const Graph large = fixtures::randomGraph(150, 0.3, 4);
  expectPartitionIntoCliques(large, greedyCliqueCover(large));
}

}  // namespace
