#include <gtest/gtest.h>

#include <map>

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

}  // namespace
