#include <gtest/gtest.h>

#include <optional>

#include "graph/BitsetStableSet.h"
#include "graph/SmallStableSet.h"
#include "support/Fixtures.h"

namespace {

int alphaBySmallSearch(const Graph& graph) {
  const std::optional<std::vector<int>> set = smallMaximumStableSet(graph, 100000000);
  if (!set) throw std::runtime_error("the exhaustive search ran out of budget");
  return static_cast<int>(set->size());
}

// Copies of random graphs of up to 64 vertices side by side, so that the bit
// rows take several words while the exhaustive search still checks each
// piece: alpha is the sum of the pieces'.
struct Pieces {
  Graph graph;
  int alpha = 0;
};

Pieces sideBySide(int pieces, int n, double p, std::uint32_t seed) {
  std::vector<Edge> edges;
  Pieces result;
  for (int k = 0; k < pieces; ++k) {
    const Graph piece = fixtures::randomGraph(n, p, seed + 1000 * k);
    result.alpha += alphaBySmallSearch(piece);
    for (const Edge& e : piece.edges) edges.push_back({e.vertex1 + k * n, e.vertex2 + k * n});
  }
  result.graph = fixtures::makeGraph(pieces * n, edges);
  return result;
}

TEST(BitsetStableSet, FindsAMaximumStableSetAsTheExhaustiveSearchDoes) {
  struct Case {
    int pieces;
    int n;
    double p;
  };
  for (const Case& c : {Case{1, 40, 0.1}, Case{1, 50, 0.3}, Case{1, 60, 0.5}, Case{1, 64, 0.8},
                        Case{3, 40, 0.2}, Case{4, 50, 0.6}, Case{2, 64, 0.95}}) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::to_string(c.pieces) + " x G(" + std::to_string(c.n) + ", " +
                   std::to_string(c.p) + ") seed " + std::to_string(seed));
      const Pieces pieces = sideBySide(c.pieces, c.n, c.p, seed);
      const BitsetSearchResult found = bitsetMaximumStableSet(pieces.graph, -1, 100000000);
      ASSERT_EQ(found.outcome, BitsetOutcome::Optimum);
      EXPECT_TRUE(fixtures::isStableSetOf(pieces.graph, found.set));
      EXPECT_EQ(static_cast<int>(found.set.size()), pieces.alpha);
    }
  }
  for (const fixtures::KnownGraph& known : fixtures::knownGraphs()) {
    const BitsetSearchResult found =
        bitsetMaximumStableSet(fixtures::makeGraph(known.numVertices, known.edges), -1, 1000);
    ASSERT_EQ(found.outcome, BitsetOutcome::Optimum) << known.name;
    EXPECT_EQ(static_cast<int>(found.set.size()), known.alpha) << known.name;
  }
  const BitsetSearchResult none = bitsetMaximumStableSet(Graph(), -1, 1);
  EXPECT_EQ(none.outcome, BitsetOutcome::Optimum);
  EXPECT_TRUE(none.set.empty());
}

// Below alpha the floor changes nothing; at alpha or above nothing beats it.
TEST(BitsetStableSet, SeeksOnlySetsAboveTheFloor) {
  for (const double p : {0.15, 0.5, 0.85}) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("p " + std::to_string(p) + " seed " + std::to_string(seed));
      const Pieces pieces = sideBySide(2, 60, p, seed);
      for (int floor : {0, pieces.alpha - 2, pieces.alpha - 1}) {
        const BitsetSearchResult found = bitsetMaximumStableSet(pieces.graph, floor, 100000000);
        ASSERT_EQ(found.outcome, BitsetOutcome::Optimum) << floor;
        EXPECT_TRUE(fixtures::isStableSetOf(pieces.graph, found.set));
        EXPECT_EQ(static_cast<int>(found.set.size()), pieces.alpha);
      }
      for (int floor : {pieces.alpha, pieces.alpha + 3}) {
        const BitsetSearchResult found = bitsetMaximumStableSet(pieces.graph, floor, 100000000);
        EXPECT_EQ(found.outcome, BitsetOutcome::NoneAbove) << floor;
        EXPECT_TRUE(found.set.empty());
      }
    }
  }
}

TEST(BitsetStableSet, GivesUpWhenItsBudgetRunsOut) {
  const Pieces pieces = sideBySide(3, 40, 0.3, 7);
  const BitsetSearchResult full = bitsetMaximumStableSet(pieces.graph, -1, 100000000);
  ASSERT_EQ(full.outcome, BitsetOutcome::Optimum);
  ASSERT_GT(full.steps, 10);
  for (long budget : {1L, full.steps / 2, full.steps - 1}) {
    const BitsetSearchResult cut = bitsetMaximumStableSet(pieces.graph, -1, budget);
    EXPECT_EQ(cut.outcome, BitsetOutcome::GaveUp) << budget;
    EXPECT_TRUE(cut.set.empty());
    EXPECT_EQ(cut.steps, budget + 1);
  }
  EXPECT_EQ(bitsetMaximumStableSet(pieces.graph, -1, full.steps).outcome, BitsetOutcome::Optimum);
}

}  // namespace
