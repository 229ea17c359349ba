// Keeping final iterates and restricting them to a child's vertices: the
// mapping by global number, the choice among kept iterates and the budget.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "conic/StartPointRestriction.h"
#include "sdp/ThetaStartCache.h"

namespace {

// An iterate of order `order` whose entry (i, j) is 10 i + j in X and its
// negative in S, so that every restricted entry names where it came from.
conic::StartPoint numberedIterate(int order, double penalty = 0.0) {
  conic::StartPoint iterate;
  iterate.penalty = penalty;
  iterate.X.emplace_back();
  iterate.S.emplace_back();
  for (int i = 0; i < order; ++i)
    for (int j = 0; j < order; ++j) {
      iterate.X[0].push_back(10.0 * i + j);
      iterate.S[0].push_back(-(10.0 * i + j));
    }
  return iterate;
}

TEST(ThetaStartCacheTest, RestrictsTheSmallestKeptSupersetByGlobalNumber) {
  ThetaStartCache cache;
  // Local vertices 1, 2, 3, 4 are the global 7, 3, 9, 5: block indices 1..4.
  cache.store({7, 3, 9, 5}, std::make_shared<conic::StartPoint>(numberedIterate(5, 2.0)));
  // A child that lost 3 and lists the rest in another order.
  std::shared_ptr<const conic::StartPoint> start = cache.startFor({9, 7, 5});
  ASSERT_TRUE(start);
  ASSERT_EQ(start->X.size(), 1u);
  // Block indices kept: 0, then 3 (global 9), 1 (global 7), 4 (global 5).
  const std::vector<double> expected = {0, 3, 1, 4, 30, 33, 31, 34, 10, 13, 11, 14, 40, 43, 41, 44};
  EXPECT_EQ(start->X[0], expected);
  ASSERT_EQ(start->S.size(), 1u);
  EXPECT_EQ(start->S[0][1 * 4 + 2], -31.0);
  // The child starts with the engine's own penalty.
  EXPECT_EQ(start->penalty, 0.0);

  // A smaller superset is preferred, even when an older one exists.
  cache.store({9, 5}, std::make_shared<conic::StartPoint>(numberedIterate(3)));
  start = cache.startFor({5});
  ASSERT_TRUE(start);
  EXPECT_EQ(start->X[0], (std::vector<double>{0, 2, 20, 22}));
  // No kept set holds 4: no start.
  EXPECT_EQ(cache.startFor({9, 4}), nullptr);
}

TEST(ThetaStartCacheTest, KeepsWithinItsBudgetAndRejectsBadShapes) {
  // Room for two iterates of order 3 (two matrices of 9 doubles each).
  ThetaStartCache cache(2 * 2 * 9 * sizeof(double));
  cache.store({1, 2}, std::make_shared<conic::StartPoint>(numberedIterate(3)));
  cache.store({3, 4}, std::make_shared<conic::StartPoint>(numberedIterate(3)));
  EXPECT_NE(nullptr, cache.startFor({1}));  // used now: {3, 4} is the oldest
  cache.store({5, 6}, std::make_shared<conic::StartPoint>(numberedIterate(3)));
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(nullptr, cache.startFor({3}));
  EXPECT_NE(nullptr, cache.startFor({2}));
  EXPECT_NE(nullptr, cache.startFor({6}));
  // Larger than the whole budget, or not of order n + 1: not kept.
  cache.store({1, 2, 3, 4}, std::make_shared<conic::StartPoint>(numberedIterate(5)));
  cache.store({8}, std::make_shared<conic::StartPoint>(numberedIterate(3)));
  EXPECT_EQ(nullptr, cache.startFor({8}));
  EXPECT_EQ(cache.size(), 2u);
}

TEST(ThetaStartCacheTest, RestrictionAndFitRejectMisuse) {
  const conic::StartPoint iterate = numberedIterate(3);
  EXPECT_THROW(conic::restrictStartPoint(iterate, {{0, 3}}), std::invalid_argument);
  EXPECT_THROW(conic::restrictStartPoint(iterate, {{0, 0}}), std::invalid_argument);
  EXPECT_THROW(conic::restrictStartPoint(iterate, {{0}, {1}}), std::invalid_argument);
  EXPECT_NO_THROW(conic::requireStartPointFits(iterate, {3}));
  EXPECT_THROW(conic::requireStartPointFits(iterate, {4}), std::invalid_argument);
  EXPECT_THROW(conic::requireStartPointFits(iterate, {3, 3}), std::invalid_argument);
  conic::StartPoint infinite = iterate;
  infinite.S[0][4] = std::numeric_limits<double>::infinity();
  EXPECT_THROW(conic::requireStartPointFits(infinite, {3}), std::invalid_argument);
  conic::StartPoint negative = iterate;
  negative.penalty = -1.0;
  EXPECT_THROW(conic::requireStartPointFits(negative, {3}), std::invalid_argument);
}

}  // namespace
