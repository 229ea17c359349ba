#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/Components.h"
#include "graph/Reductions.h"
#include "graph/Unconfined.h"
#include "support/Fixtures.h"

namespace {

using fixtures::makeGraph;

int alphaWithout(const Graph& graph, const UnconfinedDeletion& deletion) {
  return fixtures::stabilityNumber(inducedSubgraph(graph, deletion.kept));
}

TEST(Unconfined, DeletingTheVerticesKeepsTheStabilityNumber) {
  int graphsWithDeletions = 0;
  int beyondDomination = 0;
  for (const double p : {0.05, 0.1, 0.2, 0.4}) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("p " + std::to_string(p) + " seed " + std::to_string(seed));
      const Graph graph = fixtures::randomGraph(28, p, seed);
      const UnconfinedDeletion deletion = deleteUnconfinedVertices(graph);
      EXPECT_EQ(deletion.deleted.size() + deletion.kept.size(),
                static_cast<std::size_t>(graph.numVertices));
      EXPECT_EQ(alphaWithout(graph, deletion), fixtures::stabilityNumber(graph));
      if (!deletion.deleted.empty()) ++graphsWithDeletions;
      // A graph the domination rule leaves alone where this rule deletes.
      const ReducedVertices reduced = reduceGraph(graph);
      const bool dominationDeletes =
          reduced.taken.size() + reduced.kept.size() < static_cast<std::size_t>(graph.numVertices);
      if (!dominationDeletes && !deletion.deleted.empty()) ++beyondDomination;
    }
  }
  EXPECT_GT(graphsWithDeletions, 10);
  EXPECT_GT(beyondDomination, 0);
}

TEST(Unconfined, TheConfiningSetGrowsThroughAVertexWithOneNeighbourOutside) {
  // v = 1 with neighbours 2 and 3, neither dominated by it. 2's only
  // neighbour outside N[1] is 4, so S grows to {1, 4}; then 3 has one
  // neighbour in S and none outside N[S], so 1 is unconfined ({2, 5} is a
  // largest set without it).
  const Graph graph = makeGraph(5, {{1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 5}, {2, 3}});
  const AdjacencyLists adjacency = adjacencyLists(graph);
  const std::vector<char> alive(5, 1);
  EXPECT_TRUE(isUnconfined(adjacency, alive, 0));
  EXPECT_FALSE(isUnconfined(adjacency, alive, 0, 1));  // S may not grow: confined
  // A dominated vertex is unconfined: the centre of a star. The leaves, in
  // every largest set, are confined and stay.
  const Graph star = makeGraph(4, {{1, 2}, {1, 3}, {1, 4}});
  EXPECT_EQ(deleteUnconfinedVertices(star).deleted, std::vector<int>{1});
}

}  // namespace
