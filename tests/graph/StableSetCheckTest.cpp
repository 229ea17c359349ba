#include <gtest/gtest.h>

#include "graph/StableSetCheck.h"
#include "support/Fixtures.h"

namespace {

TEST(StableSetCheck, AcceptsOnlyStableSetsOfTheClaimedSize) {
  // C5 with a loop at 2, which constrains nothing.
  std::vector<Edge> edges = fixtures::cycleEdges(5);
  edges.push_back({2, 2});
  struct Case {
    std::vector<int> x;
    int size;
    bool stable;
  };
  for (const Case& c : {Case{{1, 0, 1, 0, 0}, 2, true}, Case{{0, 1, 0, 1, 0}, 2, true},
                        Case{{0, 0, 0, 0, 0}, 0, true}, Case{{1, 1, 0, 0, 0}, 2, false},
                        Case{{1, 0, 0, 0, 1}, 2, false}, Case{{1, 0, 1, 0, 0}, 3, false},
                        Case{{1, 0, 2, 0, 0}, 2, false}}) {
    EXPECT_EQ(isStableSetIndicator(edges, c.x, c.size), c.stable)
        << c.x[0] << c.x[1] << c.x[2] << c.x[3] << c.x[4] << " size " << c.size;
  }
}

}  // namespace
