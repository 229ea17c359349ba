/*
 * Exercises Graph through its public lists, counts and flags. Vertex fixing is tested with
 * hand-written cases and with random chains of fixings, compared after each step with a subgraph
 * rebuilt from the original edges. The maximum stable set search is compared with known answers
 * and with a plain subset enumeration, since its result must be the lexicographically first set,
 * not just a largest one. The remaining tests cover construction, the stable set flag and the text
 * written to a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "graph/Graph.h"
#include "support/Fixtures.h"

namespace {

using VertexPairs = std::vector<std::pair<int, int>>;  // (global, local)
using EdgePairs = std::vector<std::pair<int, int>>;

VertexPairs vertexPairs(const Graph& g) {
  VertexPairs out;
  for (const Vertex& v : g.vertices) {
    out.emplace_back(v.globalNumber, v.localNumber);
  }
  return out;
}

EdgePairs edgePairs(const Graph& g) {
  EdgePairs out;
  for (const Edge& e : g.edges) {
    out.emplace_back(e.vertex1, e.vertex2);
  }
  return out;
}

using fixtures::readFile;

TEST(Graph, ConstructorsSetCountsAndCopyTheLists) {
  const Graph empty;
  EXPECT_EQ(empty.numVertices, 0);
  EXPECT_EQ(empty.numEdges, 0);
  EXPECT_TRUE(empty.vertices.empty());
  EXPECT_TRUE(empty.edges.empty());

  std::vector<Vertex> vertices{{7, 1}, {9, 2}, {4, 3}};
  std::vector<Edge> edges{{1, 3}, {2, 3}};
  const Graph g(vertices, edges);
  EXPECT_EQ(g.numVertices, 3);
  EXPECT_EQ(g.numEdges, 2);
  EXPECT_EQ(vertexPairs(g), (VertexPairs{{7, 1}, {9, 2}, {4, 3}}));
  EXPECT_EQ(edgePairs(g), (EdgePairs{{1, 3}, {2, 3}}));
  // The caller's lists must still be full, so the constructor may not empty them.
  EXPECT_EQ(vertices.size(), 3u);
  EXPECT_EQ(edges.size(), 2u);
}

// One call of fixVertex(v, value) and the graph expected afterwards. Value 1 takes the vertex,
// which removes it and its neighbours; value 0 removes the vertex alone. Expected edges use the
// new local numbers.
struct FixCase {
  std::string name;
  int n;
  std::vector<Edge> edges;
  int v;
  int value;
  VertexPairs vertices;
  EdgePairs edges_after;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FixCase& c, std::ostream* os) { *os << c.name; }

class FixVertex : public testing::TestWithParam<FixCase> {};

TEST_P(FixVertex, LeavesTheExpectedRenumberedGraph) {
  const FixCase& c = GetParam();
  Graph g = fixtures::makeGraph(c.n, c.edges);
  // The return value is 0 for every case, including an unknown vertex and a value that is neither
  // 0 nor 1.
  EXPECT_EQ(g.fixVertex(c.v, c.value), 0);
  EXPECT_EQ(vertexPairs(g), c.vertices);
  EXPECT_EQ(edgePairs(g), c.edges_after);
  EXPECT_EQ(g.numVertices, static_cast<int>(g.vertices.size()));
  EXPECT_EQ(g.numEdges, static_cast<int>(g.edges.size()));
}

// In PathTakeInner, taking 2 on the path 1-2-3-4 removes 1, 2 and 3, so global 4 becomes local 1
// with no edges. In TakeLastOfCycle, taking 5 removes its neighbours 4 and 1, and the edge between
// 2 and 3 becomes {1, 2}.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixVertex,
    testing::Values(
        FixCase{"PathTakeInner", 4, fixtures::pathEdges(4), 2, 1, {{4, 1}}, {}},
        FixCase{
            "PathDropInner", 4, fixtures::pathEdges(4), 2, 0, {{1, 1}, {3, 2}, {4, 3}}, {{2, 3}}},
        FixCase{
            "TakeIsolated", 4, {{1, 3}, {3, 4}}, 2, 1, {{1, 1}, {3, 2}, {4, 3}}, {{1, 2}, {2, 3}}},
        FixCase{"TakeOnlyVertex", 1, {}, 1, 1, {}, {}},
        FixCase{"DropOnlyVertex", 1, {}, 1, 0, {}, {}},
        FixCase{"ValueTwoChangesNothing",
                3,
                fixtures::pathEdges(3),
                2,
                2,
                {{1, 1}, {2, 2}, {3, 3}},
                {{1, 2}, {2, 3}}},
        FixCase{"UnknownVertexChangesNothing",
                3,
                fixtures::pathEdges(3),
                9,
                0,
                {{1, 1}, {2, 2}, {3, 3}},
                {{1, 2}, {2, 3}}},
        FixCase{"ReversedEdgesAreUnordered", 4, {{2, 1}, {4, 2}, {4, 3}}, 2, 1, {{3, 1}}, {}},
        FixCase{"TakeLastOfCycle", 5, fixtures::cycleEdges(5), 5, 1, {{2, 1}, {3, 2}}, {{1, 2}}}),
    [](const testing::TestParamInfo<FixCase>& info) { return info.param.name; });

// The reduced graph must be the subgraph induced by the surviving vertices,
// in their input order, with edges in input order: derived here from the
// input graph alone.
TEST(FixVertex, ChainsOfFixingsYieldTheInducedSubgraphOnRandomGraphs) {
  std::mt19937 random(42);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const int n = 4 + seed % 12;
    const std::vector<Edge> input = fixtures::randomEdges(n, 0.3, seed);
    Graph g = fixtures::makeGraph(n, input);
    std::set<int> alive;
    for (int i = 1; i <= n; ++i) {
      alive.insert(i);
    }
    // Each round removes at least the fixed vertex, so the loop ends.
    while (g.numVertices > 0) {
      const int v = 1 + random() % g.numVertices;
      const int value = random() % 2;
      // v is a current local number. Its global number has to be read before fixVertex renumbers
      // the list.
      const int global = g.vertices[v - 1].globalNumber;
      alive.erase(global);
      if (value == 1) {
        // Neighbours are looked up in the original edges, which use global numbers. Some may
        // already be gone, and erasing a missing key from the set does nothing.
        for (const Edge& e : input) {
          if (e.vertex1 == global) alive.erase(e.vertex2);
          if (e.vertex2 == global) alive.erase(e.vertex1);
        }
      }
      g.fixVertex(v, value);

      VertexPairs expectedVertices;
      std::map<int, int> localOf;
      // The set iterates in ascending order, which is also the input order of the vertices. If 2,
      // 5 and 7 survive, they get local numbers 1, 2 and 3.
      for (int global2 : alive) {
        localOf[global2] = static_cast<int>(expectedVertices.size()) + 1;
        expectedVertices.emplace_back(global2, localOf[global2]);
      }
      EdgePairs expectedEdges;
      for (const Edge& e : input) {
        if (alive.count(e.vertex1) && alive.count(e.vertex2)) {
          expectedEdges.emplace_back(localOf[e.vertex1], localOf[e.vertex2]);
        }
      }
      // A mismatch ends the test at once, because each later round builds on the same graph.
      ASSERT_EQ(vertexPairs(g), expectedVertices) << "seed " << seed;
      ASSERT_EQ(edgePairs(g), expectedEdges) << "seed " << seed;
      ASSERT_EQ(g.numVertices, static_cast<int>(g.vertices.size()));
      ASSERT_EQ(g.numEdges, static_cast<int>(g.edges.size()));
    }
  }
}

TEST(IsStableSet, EmptyRangeIsStableAndSetsTheFlag) {
  Graph g = fixtures::path(3);
  // Cleared first, so that a true flag afterwards can only come from the call.
  g.stableSetFound = false;
  std::vector<int> none;
  EXPECT_TRUE(g.isStableSet(none.begin(), none.end()));
  EXPECT_TRUE(g.stableSetFound);
}

struct MaximumCase {
  std::string name;
  int n;
  std::vector<Edge> edges;
  std::vector<int> expected;
};

void PrintTo(const MaximumCase& c, std::ostream* os) { *os << c.name; }

class MaximumStableSet : public testing::TestWithParam<MaximumCase> {};

TEST_P(MaximumStableSet, IsTheLexicographicallyFirstMaximumSet) {
  const MaximumCase& c = GetParam();
  Graph g = fixtures::makeGraph(c.n, c.edges);
  EXPECT_EQ(g.getMaximumStableSet(), c.expected);
  // The search must not leave an adjacency structure behind on the graph.
  EXPECT_EQ(g.adjacency, nullptr);
}

// Several cases have more than one maximum set, which makes the tie-break visible: in Cycle4 both
// {1, 3} and {2, 4} have two vertices, and {1, 3} comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaximumStableSet,
    testing::Values(MaximumCase{"OneVertex", 1, {}, {1}},
                    MaximumCase{"Triangle", 3, fixtures::completeEdges(3), {1}},
                    MaximumCase{"Path3", 3, fixtures::pathEdges(3), {1, 3}},
                    MaximumCase{"Edgeless4", 4, {}, {1, 2, 3, 4}},
                    MaximumCase{"Cycle4", 4, fixtures::cycleEdges(4), {1, 3}},
                    MaximumCase{"StarCentreOne", 4, {{1, 2}, {1, 3}, {1, 4}}, {2, 3, 4}},
                    MaximumCase{"Petersen", 10, fixtures::petersenEdges(), {1, 3, 9, 10}}),
    [](const testing::TestParamInfo<MaximumCase>& info) { return info.param.name; });

TEST(MaximumStableSetEmpty, ReturnsNothingAndLeavesTheFlag) {
  Graph g;
  // Set beforehand, so a call that cleared the flag on an empty graph would fail here.
  g.stableSetFound = true;
  EXPECT_TRUE(g.getMaximumStableSet().empty());
  EXPECT_TRUE(g.stableSetFound);
}

// Lexicographically smallest sorted maximum stable set by plain subset
// enumeration, independent of the enumerator under test.
std::vector<int> lexFirstMaximum(const Graph& g) {
  std::vector<int> best;
  // Each mask is one subset, with bit v - 1 standing for vertex v. The work doubles with each
  // vertex and the shift needs fewer than 32 of them; the caller stays at 10 or below, at most
  // 1024 masks.
  for (std::uint32_t mask = 0; mask < (1u << g.numVertices); ++mask) {
    std::vector<int> set;
    for (int v = 1; v <= g.numVertices; ++v) {
      if (mask & (1u << (v - 1))) set.push_back(v);
    }
    // A larger set always wins, and among equal sizes the smaller vector wins. Vertices are added
    // in ascending order, so comparing vectors compares sorted sets.
    if (fixtures::isStableSetOf(g, set) &&
        (set.size() > best.size() || (set.size() == best.size() && set < best))) {
      best = set;
    }
  }
  return best;
}

TEST(MaximumStableSet, AgreesWithIndependentSearchesOnRandomGraphs) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    // Sizes run from 1 to 10 and edge probabilities from 0.15 to 0.65, so sparse and dense graphs
    // both occur.
    const int n = 1 + seed % 10;
    const double p = 0.15 + 0.1 * (seed % 6);
    Graph g = fixtures::randomGraph(n, p, seed);
    const std::vector<int> found = g.getMaximumStableSet();
    EXPECT_TRUE(fixtures::isStableSetOf(g, found)) << "seed " << seed;
    EXPECT_EQ(static_cast<int>(found.size()), fixtures::stabilityNumber(g)) << "seed " << seed;
    EXPECT_EQ(found, lexFirstMaximum(g)) << "seed " << seed;
  }
}

TEST(PrintRudyFormatToFile, WritesCountsThenWeightedEdges) {
  const std::string triangle = fixtures::freshTempPath("triangle");
  fixtures::complete(3).printRudyFormatToFile(triangle);
  // The first line holds the vertex and edge counts; each edge follows with weight 1.
  EXPECT_EQ(readFile(triangle), "3 3\n1 2 1\n1 3 1\n2 3 1\n");

  const std::string edgeless = fixtures::freshTempPath("edgeless");
  // The file already has longer contents, so leftovers would show if writing did not truncate it.
  std::ofstream(edgeless) << "old contents that must go\n";
  fixtures::edgeless(4).printRudyFormatToFile(edgeless);
  EXPECT_EQ(readFile(edgeless), "4 0\n");
}

TEST(PrintRudyFormatToFile, UnopenableFileIsSilentlySkipped) {
  const std::string dir = fixtures::freshTempPath("missing-dir");
  // Nothing here creates the directory, so the file inside it cannot be opened.
  const std::string target = dir + "/graph.dat";
  // Capturing has to start before the call, as only output written after this point is collected.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  fixtures::complete(3).printRudyFormatToFile(target);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
