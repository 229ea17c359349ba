#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bnb/BoundComputationTrivial.h"
#include "heuristics/LocalSearchLowerBound.h"
#include "heuristics/StableSetLocalSearch.h"
#include "support/Fixtures.h"

namespace {

// Enough iterations for the small graphs below; no clock, so runs repeat.
constexpr LocalSearchBudget kSmallBudget{20000, 0, 0.0};

struct Case {
  std::string name;
  Graph graph;
};

std::vector<Case> graphsWithKnownAlpha() {
  std::vector<Case> cases;
  for (const fixtures::KnownGraph& k : fixtures::knownGraphs()) {
    cases.push_back({k.name, fixtures::makeGraph(k.numVertices, k.edges)});
  }
  for (int n : {4, 11, 20, 31}) cases.push_back({"C" + std::to_string(n), fixtures::cycle(n)});
  for (int q : {13, 17, 29, 37}) cases.push_back({"Paley" + std::to_string(q), fixtures::paley(q)});
  const double densities[] = {0.1, 0.25, 0.5, 0.8};
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    const double p = densities[seed % 4];
    cases.push_back({"G(36, " + std::to_string(p) + ") seed " + std::to_string(seed),
                     fixtures::randomGraph(36, p, seed)});
  }
  return cases;
}

// First-fit maximal stable set in vertex order: a poor but valid seed.
std::vector<int> firstFit(Graph g) {
  std::vector<int> x(g.numVertices, 0);
  int size = 0;
  BoundComputationTrivial().getLowerBound(&g, size, x.data());
  std::vector<int> set;
  for (int v = 1; v <= g.numVertices; ++v)
    if (x[v - 1] == 1) set.push_back(v);
  return set;
}

std::vector<int> indicatorToSet(const std::vector<int>& x) {
  std::vector<int> set;
  for (std::size_t v = 0; v < x.size(); ++v)
    if (x[v] == 1) set.push_back(static_cast<int>(v) + 1);
  return set;
}

}  // namespace

// From nothing, from a first-fit set and from a maximum set, the search ends
// with a stable set of size alpha (the independent exact search's) and never
// below its seed.
TEST(StableSetLocalSearch, FindsAlphaFromAnySeedOnGraphsWithKnownAlpha) {
  for (const Case& c : graphsWithKnownAlpha()) {
    SCOPED_TRACE(c.name);
    const std::vector<int> maximum = fixtures::bruteForceMaximumStableSet(c.graph);
    StableSetLocalSearch search(c.graph);
    for (const std::vector<int>& seed : {std::vector<int>{}, firstFit(c.graph), maximum}) {
      const std::vector<int> found = search.search(seed, kSmallBudget, 7);
      EXPECT_TRUE(fixtures::isStableSetOf(c.graph, found));
      EXPECT_GE(found.size(), seed.size());
      EXPECT_EQ(found.size(), maximum.size());
    }
  }
}

// Loops and repeated edges do not constrain a stable set.
TEST(StableSetLocalSearch, IgnoresLoopsAndRepeatedEdges) {
  const Graph g = fixtures::makeGraph(4, {{1, 1}, {1, 2}, {2, 1}, {1, 2}, {3, 3}, {2, 3}});
  const std::vector<int> found = StableSetLocalSearch(g).search({2}, kSmallBudget, 1);
  EXPECT_EQ(found, (std::vector<int>{1, 3, 4}));
}

// Same seed set, budget and random seed: the same set, on a graph large
// enough for the random choices to matter.
TEST(StableSetLocalSearch, RepeatsForAFixedRandomSeed) {
  const Graph g = fixtures::randomGraph(300, 0.05, 3);
  StableSetLocalSearch search(g);
  const LocalSearchBudget budget{3000, 0, 0.0};
  const std::vector<int> first = search.search(firstFit(g), budget, 11);
  EXPECT_EQ(StableSetLocalSearch(g).search(firstFit(g), budget, 11), first);
  EXPECT_EQ(search.search(firstFit(g), budget, 11), first);
  EXPECT_TRUE(fixtures::isStableSetOf(g, first));
  EXPECT_GT(first.size(), firstFit(g).size());
}

TEST(StableSetLocalSearch, RejectsASeedThatIsNotAStableSetOfTheGraph) {
  StableSetLocalSearch search(fixtures::cycle(5));
  for (const std::vector<int>& seed : std::vector<std::vector<int>>{{1, 2}, {0}, {6}, {3, 3}}) {
    EXPECT_THROW(search.search(seed, kSmallBudget, 1), std::invalid_argument);
  }
  EXPECT_THROW(StableSetLocalSearch(fixtures::makeGraph(3, {{1, 4}})), std::invalid_argument);
}

namespace {

// Offers a fixed indicator as its stable set, whatever the graph.
class FixedRounding : public LowerBoundComputation {
 public:
  explicit FixedRounding(std::vector<int> set) : set_(std::move(set)) {}
  int getLowerBound(Graph* graph, int& lowerBound, int* x) override {
    ++*calls;
    if (static_cast<int>(set_.size()) > lowerBound) {
      lowerBound = static_cast<int>(set_.size());
      std::fill(x, x + graph->numVertices, 0);
      for (int v : set_) x[v - 1] = 1;
    }
    return status;
  }
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  int status = 0;

 private:
  std::vector<int> set_;
};

}  // namespace

// The first call with nothing to beat searches the whole graph; later calls
// search only when the seed is close to the set to beat; what comes back is
// consistent (size and indicator) and only reported when it beats the bar.
TEST(LocalSearchLowerBound, SearchesFirstCallAndSeedsNearTheIncumbentOnly) {
  Graph g = fixtures::paley(29);
  const int alpha = fixtures::stabilityNumber(g);
  LocalSearchLowerBound lower(std::make_unique<FixedRounding>(std::vector<int>{1}));
  std::vector<int> x(29, 0);
  int lowerBound = 0;
  ASSERT_EQ(lower.getLowerBound(&g, lowerBound, x.data()), 0);
  EXPECT_EQ(lowerBound, alpha);
  EXPECT_EQ(static_cast<int>(indicatorToSet(x).size()), alpha);
  EXPECT_TRUE(fixtures::isStableSetOf(g, indicatorToSet(x)));

  // Seed of 1 against a bar of 1 + kNearIncumbent + 1: too far, no search.
  lowerBound = 2 + LocalSearchLowerBound::kNearIncumbent;
  std::fill(x.begin(), x.end(), 0);
  ASSERT_EQ(lower.getLowerBound(&g, lowerBound, x.data()), 0);
  EXPECT_EQ(lowerBound, 2 + LocalSearchLowerBound::kNearIncumbent);
  EXPECT_EQ(x, std::vector<int>(29, 0));

  // Within reach: the node search finds a set above the bar.
  lowerBound = 1 + LocalSearchLowerBound::kNearIncumbent;
  ASSERT_LT(lowerBound, alpha);
  ASSERT_EQ(lower.getLowerBound(&g, lowerBound, x.data()), 0);
  EXPECT_GT(lowerBound, 1 + LocalSearchLowerBound::kNearIncumbent);
  EXPECT_EQ(static_cast<int>(indicatorToSet(x).size()), lowerBound);
  EXPECT_TRUE(fixtures::isStableSetOf(g, indicatorToSet(x)));
}

// A rounding that fails passes its status on; one whose set is not stable is
// not trusted as a seed, and what is reported is still a stable set.
TEST(LocalSearchLowerBound, PassesOnFailureAndDropsAnUnstableSeed) {
  Graph g = fixtures::cycle(9);
  auto failing = std::make_unique<FixedRounding>(std::vector<int>{1, 3});
  failing->status = 3;
  LocalSearchLowerBound failingLower(std::move(failing));
  std::vector<int> x(9, 0);
  int lowerBound = 0;
  EXPECT_EQ(failingLower.getLowerBound(&g, lowerBound, x.data()), 3);
  EXPECT_EQ(lowerBound, 0);

  LocalSearchLowerBound lower(std::make_unique<FixedRounding>(std::vector<int>{1, 2, 3, 4, 5}));
  ASSERT_EQ(lower.getLowerBound(&g, lowerBound, x.data()), 0);
  EXPECT_EQ(lowerBound, 4);
  EXPECT_TRUE(fixtures::isStableSetOf(g, indicatorToSet(x)));
}

TEST(LocalSearchLowerBound, SwitchedOffTheRoundingStaysAlone) {
  LowerBoundComputation* rounding = new BoundComputationTrivial();
  LowerBoundComputation* plain = withLocalSearch(rounding, false);
  EXPECT_EQ(plain, rounding);
  std::unique_ptr<LowerBoundComputation> searching(withLocalSearch(plain, true));
  EXPECT_NE(dynamic_cast<LocalSearchLowerBound*>(searching.get()), nullptr);
}
