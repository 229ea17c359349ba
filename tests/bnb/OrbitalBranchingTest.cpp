#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodingGraph.h"
#include "bnb/OrbitalBranching.h"
#include "bnb/Subproblem.h"
#include "graph/Components.h"
#include "support/Fixtures.h"

namespace {

using fixtures::makeGraph;

std::vector<Edge> disjointCopies(int n, const std::vector<Edge>& edges, int copies) {
  std::vector<Edge> all;
  for (int c = 0; c < copies; ++c) {
    for (const Edge& e : edges) all.push_back({e.vertex1 + c * n, e.vertex2 + c * n});
  }
  return all;
}

// The k-subsets of {0..m-1} as vertices; adjacent when disjoint (Kneser) or
// when they share exactly k - 1 elements (Johnson).
std::vector<Edge> subsetGraph(int m, int k, bool kneser) {
  std::vector<int> sets;
  for (int s = 0; s < (1 << m); ++s) {
    if (__builtin_popcount(s) == k) sets.push_back(s);
  }
  std::vector<Edge> edges;
  for (std::size_t a = 0; a < sets.size(); ++a) {
    for (std::size_t b = a + 1; b < sets.size(); ++b) {
      const int shared = __builtin_popcount(sets[a] & sets[b]);
      if (kneser ? shared == 0 : shared == k - 1) {
        edges.push_back({static_cast<int>(a) + 1, static_cast<int>(b) + 1});
      }
    }
  }
  return edges;
}

// The d-cube, or with `distanceTwo` the words of length d at Hamming
// distance 1 or 2.
std::vector<Edge> hammingGraph(int d, bool distanceTwo) {
  std::vector<Edge> edges;
  for (int u = 0; u < (1 << d); ++u) {
    for (int v = u + 1; v < (1 << d); ++v) {
      const int distance = __builtin_popcount(u ^ v);
      if (distance == 1 || (distanceTwo && distance == 2)) edges.push_back({u + 1, v + 1});
    }
  }
  return edges;
}

struct SymmetricGraph {
  std::string name;
  int n;
  std::vector<Edge> edges;
};

std::vector<SymmetricGraph> symmetricGraphs() {
  std::vector<SymmetricGraph> graphs = {
      {"C7", 7, fixtures::cycleEdges(7)},
      {"C12", 12, fixtures::cycleEdges(12)},
      {"Petersen", 10, fixtures::petersenEdges()},
      {"threePetersens", 30, disjointCopies(10, fixtures::petersenEdges(), 3)},
      {"Kneser(7,2)", 21, subsetGraph(7, 2, true)},
      {"Johnson(6,3)", 20, subsetGraph(6, 3, false)},
      {"Q5", 32, hammingGraph(5, false)},
      {"H(5, distance <= 2)", 32, hammingGraph(5, true)},
      {"star K1,5 and C5", 11, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}},
      {"1zc.64", 64, codingEdges("1zc", 64)},
  };
  for (const Edge& e : fixtures::cycleEdges(5)) {
    graphs[8].edges.push_back({e.vertex1 + 6, e.vertex2 + 6});
  }
  Graph paley = fixtures::paley(17);
  graphs.push_back({"Paley(17)", 17, paley.edges});
  return graphs;
}

// Values that differ between orbits (they depend on the degree) but not
// within one, like the diagonal of a relaxation's optimum averaged over the
// group; the vertex of largest value is the branching vertex.
std::vector<float> degreeValues(const Graph& graph) {
  std::vector<float> values(graph.numVertices, 1.0f);
  for (const Edge& e : graph.edges) {
    values[e.vertex1 - 1] *= 0.9f;
    values[e.vertex2 - 1] *= 0.9f;
  }
  return values;
}

// alpha of the node's graph by orbital branching all the way down: a child
// takes the branch's vertex, the other deletes its orbit. The exhaustive
// solve decides the graphs that have no symmetry left.
int alphaByOrbitalBranching(Subproblem& node, const SymmetrySettings& settings, int& orbital) {
  const Graph& graph = node.graph;
  if (graph.numVertices == 0) return 0;
  const std::vector<float> values = degreeValues(graph);
  const int largest =
      static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin()) + 1;
  const OrbitalBranch branch = chooseOrbitalBranch(graph, largest, values, settings);
  if (!branch.symmetric) return fixtures::stabilityNumber(graph);
  if (!branch.orbit.empty()) ++orbital;
  node.branchVar = branch.vertex;
  node.branchOrbit = branch.orbit;
  Subproblem taking(node, branch.vertex, 1);
  Subproblem avoiding = node.childWithoutBranchVertex();
  return std::max(1 + alphaByOrbitalBranching(taking, settings, orbital),
                  alphaByOrbitalBranching(avoiding, settings, orbital));
}

TEST(OrbitalBranching, KeepsTheStabilityNumberOfSymmetricGraphsUnderEveryChoice) {
  for (const SymmetricGraph& g : symmetricGraphs()) {
    Graph graph = makeGraph(g.n, g.edges);
    const int alpha = fixtures::stabilityNumber(graph);
    for (OrbitChoice choice :
         {OrbitChoice::BranchingVertex, OrbitChoice::Largest, OrbitChoice::LargestMean}) {
      SymmetrySettings settings;
      settings.choice = choice;
      Subproblem root(graph);
      int orbital = 0;
      EXPECT_EQ(alphaByOrbitalBranching(root, settings, orbital), alpha)
          << g.name << ", choice " << static_cast<int>(choice);
      EXPECT_GT(orbital, 0) << g.name << ": no orbit of more than one vertex was branched on";
    }
  }
}

TEST(OrbitalBranching, ChoosesTheOrbitTheRuleNames) {
  // A star K1,4 beside an edge: orbits {1}, {2, 3, 4, 5} and {6, 7}.
  Graph graph = makeGraph(7, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {6, 7}});
  const std::vector<float> values = {0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.9f, 0.5f};
  struct Case {
    OrbitChoice choice;
    int branchVertex;
    std::vector<float> values;
    int vertex;
    std::vector<int> orbit;
  };
  const std::vector<Case> cases = {
      {OrbitChoice::BranchingVertex, 6, values, 6, {6, 7}},
      {OrbitChoice::BranchingVertex, 1, values, 1, {}},  // a fixed vertex: alone
      {OrbitChoice::Largest, 6, values, 2, {2, 3, 4, 5}},
      {OrbitChoice::LargestMean, 1, values, 6, {6, 7}},  // mean 0.7 beats 0.2 and 0.1
      {OrbitChoice::LargestMean, 7, values, 7, {6, 7}},  // the branching vertex represents it
      {OrbitChoice::LargestMean, 6, {}, 6, {6, 7}},      // no values: the branching vertex's orbit
      {OrbitChoice::Largest, 6, {}, 2, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const OrbitalBranch branch = chooseOrbitalBranch(graph, c.branchVertex, c.values, {});
    SymmetrySettings settings;
    settings.choice = c.choice;
    const OrbitalBranch chosen = chooseOrbitalBranch(graph, c.branchVertex, c.values, settings);
    EXPECT_TRUE(branch.symmetric);
    EXPECT_EQ(chosen.vertex, c.vertex) << static_cast<int>(c.choice) << " from " << c.branchVertex;
    EXPECT_EQ(chosen.orbit, c.orbit) << static_cast<int>(c.choice) << " from " << c.branchVertex;
  }
}

TEST(OrbitalBranching, AGraphWithoutSymmetryBranchesOnItsVertexAndStopsLooking) {
  // Only the identity maps this graph onto itself.
  Graph graph = makeGraph(6, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {3, 6}, {4, 6}});
  Subproblem node(graph);
  node.branchVar = 3;
  SymmetrySettings settings;
  applyOrbitalBranching(settings, node);
  EXPECT_EQ(node.branchVar, 3);
  EXPECT_TRUE(node.branchOrbit.empty());
  EXPECT_FALSE(node.watchSymmetry);
  // Its children do not look again.
  Subproblem child(node, 3, 0);
  EXPECT_FALSE(child.watchSymmetry);
}

TEST(OrbitalBranching, IsSkippedWhenOffOrTooDeep) {
  Graph c6 = fixtures::cycle(6);
  struct Case {
    bool on;
    int maxDepth;
    int depth;
    bool branchesOnOrbit;
  };
  for (const Case& c : std::vector<Case>{
           {true, -1, 5, true}, {false, -1, 0, false}, {true, 2, 2, true}, {true, 2, 3, false}}) {
    Subproblem node(c6);
    node.depth = c.depth;
    node.branchVar = 1;
    SymmetrySettings settings;
    settings.on = c.on;
    settings.maxDepth = c.maxDepth;
    applyOrbitalBranching(settings, node);
    EXPECT_EQ(!node.branchOrbit.empty(), c.branchesOnOrbit) << c.on << " " << c.depth;
  }
}

TEST(OrbitalBranching, TheAvoidingChildDeletesTheWholeOrbit) {
  // C6 with a pendant vertex 7 at vertex 1: vertices 2 and 6 form an orbit.
  Graph graph = makeGraph(7, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {1, 6}, {1, 7}});
  Subproblem node(graph);
  node.branchVar = 6;
  node.branchOrbit = {2, 6};
  Subproblem child = node.childWithoutBranchVertex();
  std::vector<int> globals;
  for (const Vertex& v : child.graph.vertices) globals.push_back(v.globalNumber);
  EXPECT_EQ(globals, (std::vector<int>{1, 3, 4, 5, 7}));
  EXPECT_EQ(child.graph.numEdges, 3);  // 1-7, 3-4, 4-5
  EXPECT_EQ(child.depth, 1);
  EXPECT_EQ(child.constantTerm, 0);
  // The history replays to the same graph, one deletion at a time.
  Subproblem replayed(graph, child.branchVertices.data(), child.branchValues.data(),
                      static_cast<int>(child.branchVertices.size()));
  std::vector<int> replayedGlobals;
  for (const Vertex& v : replayed.graph.vertices) replayedGlobals.push_back(v.globalNumber);
  EXPECT_EQ(replayedGlobals, globals);

  // An orbit that does not hold the branching vertex is refused.
  node.branchOrbit = {2, 3};
  EXPECT_THROW(node.childWithoutBranchVertex(), std::invalid_argument);
  node.branchOrbit = {6, 6};
  EXPECT_THROW(node.childWithoutBranchVertex(), std::invalid_argument);
}

}  // namespace
