#include <gtest/gtest.h>

#include <stdexcept>

#include "graph/Components.h"
#include "graph/SmallStableSet.h"
#include "support/Fixtures.h"

namespace {

TEST(SmallStableSet, FindsAMaximumStableSetCheckedByAnIndependentSearch) {
  for (const double p : {0.1, 0.25, 0.5, 0.9}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("p " + std::to_string(p) + " seed " + std::to_string(seed));
      const Graph graph = fixtures::randomGraph(30, p, seed);
      const std::optional<std::vector<int>> set = smallMaximumStableSet(graph, 1000000);
      ASSERT_TRUE(set.has_value());
      EXPECT_TRUE(fixtures::isStableSetOf(graph, *set));
      EXPECT_EQ(static_cast<int>(set->size()), fixtures::stabilityNumber(graph));
    }
  }
  for (const fixtures::KnownGraph& known : fixtures::knownGraphs()) {
    const std::optional<std::vector<int>> set =
        smallMaximumStableSet(fixtures::makeGraph(known.numVertices, known.edges), 1000);
    ASSERT_TRUE(set.has_value()) << known.name;
    EXPECT_EQ(static_cast<int>(set->size()), known.alpha) << known.name;
  }
  // All 64 bits in use.
  const Graph full = fixtures::randomGraph(64, 0.5, 2);
  const std::optional<std::vector<int>> set = smallMaximumStableSet(full, 10000000);
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(fixtures::isStableSetOf(full, *set));
  EXPECT_EQ(static_cast<int>(set->size()), fixtures::stabilityNumber(full));
}

TEST(SmallStableSet, GivesUpPastItsBudgetAndRefusesLargeGraphs) {
  EXPECT_FALSE(smallMaximumStableSet(fixtures::randomGraph(40, 0.2, 1), 5).has_value());
  EXPECT_THROW(smallMaximumStableSet(fixtures::edgeless(65), 10), std::invalid_argument);
  EXPECT_TRUE(smallMaximumStableSet(Graph(), 1)->empty());
}

TEST(Components, SplitsIntoComponentsAndInducesTheirSubgraphs) {
  // 1-4-2 and 3-5, 6 alone.
  const Graph graph = fixtures::makeGraph(6, {{1, 4}, {2, 4}, {3, 5}});
  EXPECT_EQ(connectedComponents(graph), (std::vector<std::vector<int>>{{1, 2, 4}, {3, 5}, {6}}));
  const Graph part = inducedSubgraph(graph, {2, 4, 5});
  ASSERT_EQ(part.numVertices, 3);
  EXPECT_EQ(part.vertices[1].globalNumber, 4);
  EXPECT_EQ(part.vertices[1].localNumber, 2);
  ASSERT_EQ(part.numEdges, 1);
  EXPECT_EQ(part.edges[0].vertex1, 1);
  EXPECT_EQ(part.edges[0].vertex2, 2);
  EXPECT_THROW(inducedSubgraph(graph, {2, 2}), std::invalid_argument);
  EXPECT_TRUE(connectedComponents(Graph()).empty());
}

}  // namespace
