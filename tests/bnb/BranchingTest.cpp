#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "bnb/Branching.h"

namespace {

constexpr BranchingRule kValueRules[] = {BranchingRule::SmallestValue, BranchingRule::LargestValue,
                                         BranchingRule::ClosestToMean, BranchingRule::ClosestToHalf,
                                         BranchingRule::Median};

TEST(Branching, LegacyNumbersTwoToSixNameTheRulesAndAnyOtherIsRandom) {
  EXPECT_EQ(branchingRuleFromNumber(2), BranchingRule::SmallestValue);
  EXPECT_EQ(branchingRuleFromNumber(3), BranchingRule::LargestValue);
  EXPECT_EQ(branchingRuleFromNumber(4), BranchingRule::ClosestToMean);
  EXPECT_EQ(branchingRuleFromNumber(5), BranchingRule::ClosestToHalf);
  EXPECT_EQ(branchingRuleFromNumber(6), BranchingRule::Median);
  for (int other : {-3, 0, 1, 7, 100}) {
    EXPECT_EQ(branchingRuleFromNumber(other), BranchingRule::Random) << other;
  }
}

// Each rule on vectors where the rules disagree, where every rule meets a
// tie, and where only a prefix of the values belongs to the graph.
TEST(Branching, EachRulePicksItsVertexAndTiesGoToTheLowestNumber) {
  struct Case {
    const char* name;
    std::vector<float> values;
    int n;
    int expected[5];  // in the order of kValueRules
  };
  const std::vector<Case> cases = {
      // smallest 0.1 (2 and 5), largest 0.9 (4 and 7), mean 0.57125 nearest
      // 0.62, 1/2 nearest 0.45, upper median 0.7
      {"rules disagree", {0.8f, 0.1f, 0.45f, 0.9f, 0.1f, 0.62f, 0.9f, 0.7f}, 8, {2, 4, 6, 3, 8}},
      // mean 1/2: every value as near it as any other; upper median 0.75
      {"ties everywhere", {0.75f, 0.25f, 0.25f, 0.75f}, 4, {2, 1, 1, 1, 1}},
      // the median 0.5 held by vertices 2, 3 and 5
      {"repeated median", {0.9f, 0.5f, 0.5f, 0.1f, 0.5f}, 5, {4, 1, 2, 2, 2}},
      {"one vertex", {0.3f}, 1, {1, 1, 1, 1, 1}},
      // the third value lies outside the graph
      {"prefix only", {0.25f, 0.125f, 0.95f}, 2, {2, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(chooseBranchingVertex(kValueRules[r], c.values, c.n), c.expected[r])
          << c.name << ", rule " << r;
    }
  }
}

// Random takes one std::rand() draw per choice, so that a seeded run repeats
// its vertices; an empty graph draws nothing.
TEST(Branching, RandomDrawsFromTheCLibraryGeneratorAndAnEmptyGraphDrawsNothing) {
  const std::vector<float> values(7, 0.5f);
  std::srand(2024);
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i) expected.push_back(std::rand() % 7 + 1);
  std::srand(2024);
  std::vector<int> drawn;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(chooseBranchingVertex(BranchingRule::Random, {}, 0), 0);
    drawn.push_back(chooseBranchingVertex(BranchingRule::Random, values, 7));
  }
  EXPECT_EQ(drawn, expected);
  for (BranchingRule rule : kValueRules) EXPECT_EQ(chooseBranchingVertex(rule, {}, 0), 0);
}

}  // namespace
