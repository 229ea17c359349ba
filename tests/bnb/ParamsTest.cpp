#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "bnb/Params.h"

namespace {

TEST(ReadParams, SetsEveryFieldToItsFixedValue) {
  read_params();
  EXPECT_EQ(params.depthFirst, 1);
  EXPECT_EQ(params.exhaustiveMaxVertices, 3);
  EXPECT_EQ(params.includeFirst, 1);
  EXPECT_EQ(params.branchingRule, 3);
  EXPECT_EQ(params.roundingTrials, 3);
  EXPECT_EQ(params.subgraphCounts,
            (std::map<int, int>{{3, 500}, {4, 500}, {5, 500}, {6, 0}, {7, 0}}));
  EXPECT_DOUBLE_EQ(params.bundleSeriousStepFactor, 0.075);
  EXPECT_DOUBLE_EQ(params.bundleTolerance, 0.0001);
  EXPECT_EQ(params.bundleMaxIterations, 30);
  EXPECT_DOUBLE_EQ(params.bundleMinWeight, 1e-10);
  EXPECT_DOUBLE_EQ(params.bundleWeightDecreaseFactor, 0.5);
  EXPECT_EQ(params.printEdges, 0);
  EXPECT_EQ(params.printVertices, 0);
  EXPECT_EQ(params.printLocalNumbers, 0);
  EXPECT_EQ(params.printGlobalNumbers, 0);
}

TEST(ReadParams, LeavesExactlyTheFiveSubgraphSizesEvenAfterEdits) {
  read_params();
  params.subgraphCounts[8] = 12;
  params.subgraphCounts[3] = 1;
  params.exhaustiveMaxVertices = 9;
  read_params();
  EXPECT_EQ(params.subgraphCounts,
            (std::map<int, int>{{3, 500}, {4, 500}, {5, 500}, {6, 0}, {7, 0}}));
  EXPECT_EQ(params.exhaustiveMaxVertices, 3);
}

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
  std::map<int, int> counts = {{3, 500}};
  std::string error;
  unsetenv("TARNWICK_SUBGRAPH_COUNTS");
  EXPECT_TRUE(subgraphCountsFromEnvironment(counts, error));
  EXPECT_EQ(counts, (std::map<int, int>{{3, 500}}));
  setenv("TARNWICK_SUBGRAPH_COUNTS", "4:7", 1);
  EXPECT_TRUE(subgraphCountsFromEnvironment(counts, error));
  EXPECT_EQ(counts, (std::map<int, int>{{4, 7}}));
  setenv("TARNWICK_SUBGRAPH_COUNTS", "many", 1);
  EXPECT_FALSE(subgraphCountsFromEnvironment(counts, error));
  EXPECT_EQ(counts, (std::map<int, int>{{4, 7}}));
  EXPECT_NE(error.find("TARNWICK_SUBGRAPH_COUNTS: \"many\""), std::string::npos) << error;
  unsetenv("TARNWICK_SUBGRAPH_COUNTS");
}

}  // namespace
