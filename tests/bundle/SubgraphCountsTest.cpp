#include <gtest/gtest.h>

#include <map>

#include "bundle/SubgraphCounts.h"

namespace {

// The counts of the subgraphs drawn, written as order:count pairs.
TEST(SubgraphCounts, ParseOrderCountPairsAndRefuseAnythingElse) {
  struct Case {
    const char* text;
    bool parsed;
    std::map<int, int> counts;
  };
  for (const Case& c :
       {Case{"5:60", true, {{5, 60}}}, Case{"3:20,4:0,5:20", true, {{3, 20}, {4, 0}, {5, 20}}},
        Case{"", false, {}}, Case{"5", false, {}}, Case{"5:", false, {}}, Case{"0:5", false, {}},
        Case{"5:-1", false, {}}, Case{"5:60,", true, {{5, 60}}}, Case{"5:60x", false, {}},
        Case{"3:1,,4:2", false, {}}}) {
    std::map<int, int> counts = {{9, 9}};
    EXPECT_EQ(parseSubgraphCounts(c.text, counts), c.parsed) << c.text;
    EXPECT_EQ(counts, c.counts) << c.text;
  }
}

TEST(SubgraphCounts, OwnCountsWinThenTheChoiceDecides) {
  const std::map<int, int> runParameters = {{3, 500}, {4, 500}};
  BundleSettings settings;
  EXPECT_EQ(subgraphCountsFor(settings, runParameters), (std::map<int, int>{{5, 60}}));
  settings.subgraphs = SubgraphChoice::Random;
  EXPECT_EQ(subgraphCountsFor(settings, runParameters), runParameters);
  settings.subgraphCounts = {{4, 7}};
  EXPECT_EQ(subgraphCountsFor(settings, runParameters), (std::map<int, int>{{4, 7}}));
  settings.subgraphs = SubgraphChoice::Violated;
  EXPECT_EQ(subgraphCountsFor(settings, runParameters), (std::map<int, int>{{4, 7}}));
}

}  // namespace
