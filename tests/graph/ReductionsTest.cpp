#include <gtest/gtest.h>

#include <set>

#include "graph/Components.h"
#include "graph/Reductions.h"
#include "support/Fixtures.h"

namespace {

struct ReductionCase {
  std::string name;
  int n;
  std::vector<Edge> edges;
  std::vector<int> taken;
  std::vector<int> kept;
};

TEST(Reductions, HandMadeGraphsReduceExactlyAsTheRulesSay) {
  const std::vector<ReductionCase> cases = {
      {"edgeless: every vertex isolated", 3, {}, {1, 2, 3}, {}},
      {"K4: vertex 1 simplicial", 4, fixtures::completeEdges(4), {1}, {}},
      {"P3: the end 1 is pendant, then 3 isolated", 3, fixtures::pathEdges(3), {1, 3}, {}},
      // N(1) = {2, 3, 4} misses the edge 3-4: 1 is not simplicial, 3 is.
      {"K4 minus an edge: 1 not simplicial",
       4,
       {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}},
       {3, 4},
       {}},
      {"C5: nothing applies", 5, fixtures::cycleEdges(5), {}, {1, 2, 3, 4, 5}},
      // The hub 6 of a wheel contains every closed neighbourhood of the rim.
      {"wheel: the hub is dominated",
       6,
       {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 5}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}},
       {},
       {1, 2, 3, 4, 5}},
      // 1 and 2 are adjacent twins on the 5-cycle 1-3-5-6-4: one of them goes,
      // and the cycle that is left is irreducible.
      {"adjacent twins lose exactly one",
       6,
       {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 5}, {5, 6}, {4, 6}},
       {},
       {1, 3, 4, 5, 6}},
  };
  for (const ReductionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ReducedVertices reduced = reduceGraph(fixtures::makeGraph(c.n, c.edges));
    EXPECT_EQ(reduced.taken, c.taken);
    EXPECT_EQ(reduced.kept, c.kept);
  }
}

// Copies of each hand-made graph side by side, far more vertices than bit
// rows could hold (a million with one edge would need 116 GiB of them): each
// copy reduces as the graph alone does.
TEST(Reductions, LargeSparseGraphsReduceAsTheirPiecesDo) {
  const std::vector<ReductionCase> pieces = {
      {"K4", 4, fixtures::completeEdges(4), {1}, {}},
      {"P3", 3, fixtures::pathEdges(3), {1, 3}, {}},
      {"K4 minus an edge", 4, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}}, {3, 4}, {}},
      {"C5", 5, fixtures::cycleEdges(5), {}, {1, 2, 3, 4, 5}},
      {"adjacent twins on a 5-cycle",
       6,
       {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 5}, {5, 6}, {4, 6}},
       {},
       {1, 3, 4, 5, 6}},
  };
  for (const ReductionCase& piece : pieces) {
    SCOPED_TRACE(piece.name);
    const int copies = 30000 / piece.n + 1;
    std::vector<Edge> edges;
    std::vector<int> taken;
    std::vector<int> kept;
    for (int copy = 0; copy < copies; ++copy) {
      const int shift = copy * piece.n;
      for (const Edge& e : piece.edges) edges.push_back({e.vertex1 + shift, e.vertex2 + shift});
      for (int v : piece.taken) taken.push_back(v + shift);
      for (int v : piece.kept) kept.push_back(v + shift);
    }
    const ReducedVertices reduced = reduceGraph(fixtures::makeGraph(copies * piece.n, edges));
    EXPECT_EQ(reduced.taken, taken);
    EXPECT_EQ(reduced.kept, kept);
  }
  const int million = 1000000;
  const ReducedVertices reduced = reduceGraph(fixtures::makeGraph(million, {{1, 2}}));
  EXPECT_TRUE(reduced.kept.empty());
  ASSERT_EQ(static_cast<int>(reduced.taken.size()), million - 1);
  EXPECT_EQ(reduced.taken[0], 1);
  EXPECT_EQ(reduced.taken[1], 3);
}

TEST(Reductions, KeepTheStabilityNumberAndLeaveNothingToReduceOnRandomGraphs) {
  struct RandomCase {
    int n;
    double p;
  };
  for (const RandomCase& c : {RandomCase{12, 0.15}, RandomCase{20, 0.1}, RandomCase{24, 0.2},
                              RandomCase{26, 0.35}, RandomCase{28, 0.6}, RandomCase{30, 0.08}}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("G(" + std::to_string(c.n) + ", " + std::to_string(c.p) + ") seed " +
                   std::to_string(seed));
      const Graph graph = fixtures::randomGraph(c.n, c.p, seed);
      const ReducedVertices reduced = reduceGraph(graph);
      std::vector<int> all = reduced.taken;
      all.insert(all.end(), reduced.kept.begin(), reduced.kept.end());
      ASSERT_EQ(std::set<int>(all.begin(), all.end()).size(), all.size());
      ASSERT_TRUE(fixtures::isStableSetOf(graph, reduced.taken));
      const Graph rest = inducedSubgraph(graph, reduced.kept);
      // A taken vertex has no neighbour left, so any stable set of the rest
      // extends by every taken vertex.
      for (const Edge& e : graph.edges) {
        const bool takenEnd =
            std::count(reduced.taken.begin(), reduced.taken.end(), e.vertex1) +
                std::count(reduced.taken.begin(), reduced.taken.end(), e.vertex2) >
            0;
        const bool keptEnd = std::count(reduced.kept.begin(), reduced.kept.end(), e.vertex1) +
                                 std::count(reduced.kept.begin(), reduced.kept.end(), e.vertex2) >
                             0;
        EXPECT_FALSE(takenEnd && keptEnd) << e.vertex1 << "-" << e.vertex2;
      }
      EXPECT_EQ(static_cast<int>(reduced.taken.size()) + fixtures::stabilityNumber(rest),
                fixtures::stabilityNumber(graph));
      EXPECT_EQ(static_cast<int>(reduceGraph(rest).kept.size()), rest.numVertices);
    }
  }
}

}  // namespace
