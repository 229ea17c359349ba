#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bundle/ViolatedSubgraphs.h"
#include "graph/Adjacency.h"
#include "support/Fixtures.h"

namespace {

using Vec = std::vector<double>;

// The packed lower triangle of chi chi^T for a set of vertices 1..n, or of a
// convex combination of such matrices.
Vec packedOuterProducts(int n, const std::vector<std::pair<double, std::vector<int>>>& terms) {
  Vec packed(static_cast<size_t>(n) * (n + 1) / 2, 0.0);
  for (const auto& [weight, set] : terms) {
    for (int r : set) {
      for (int c : set) {
        if (r >= c) packed[static_cast<size_t>(r) * (r - 1) / 2 + c - 1] += weight;
      }
    }
  }
  return packed;
}

// theta's matrix of C5: X(v, v) = 1 / sqrt 5, X(u, v) = 0 on the edges and
// (1 - 2 / sqrt 5) / (... ) elsewhere, written as the convex-hull test sees
// it: a point outside the stable-set hull of the whole cycle.
Vec thetaMatrixOfC5() {
  const double d = 1.0 / std::sqrt(5.0);
  // The non-edges of C5 carry x with 5 d + 10 x = theta^2 d ... solved:
  // X = d * (I + t A_complement) with t = (sqrt 5 - 1) / 2 gives rank 2 psd.
  const double x = d * (std::sqrt(5.0) - 1.0) / 2.0;
  Vec packed(15, 0.0);
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= r; ++c) {
      const bool edge = r - c == 1 || r - c == 4;
      packed[static_cast<size_t>(r) * (r - 1) / 2 + c - 1] = r == c ? d : (edge ? 0.0 : x);
    }
  }
  return packed;
}

TEST(ViolatedSubgraphs, HullDistanceIsZeroInsideAndPositiveOutside) {
  Graph c5 = fixtures::cycle(5);
  const std::vector<int> adjacency = adjacencyTable(c5);
  const std::vector<int> all{1, 2, 3, 4, 5};
  struct Case {
    std::string name;
    Vec packed;
    bool inside;
  };
  const std::vector<Case> cases = {
      {"one stable set", packedOuterProducts(5, {{1.0, {1, 3}}}), true},
      {"mixture", packedOuterProducts(5, {{0.5, {1, 3}}, {0.3, {2, 5}}, {0.2, {4}}}), true},
      {"the empty set", Vec(15, 0.0), true},
      {"theta matrix", thetaMatrixOfC5(), false},
  };
  for (const Case& c : cases) {
    const double distance = hullDistance(all, adjacency.data(), 5, c.packed);
    if (c.inside) {
      EXPECT_LT(distance, 1e-3) << c.name;
    } else {
      EXPECT_GT(distance, 0.05) << c.name;
    }
  }
  EXPECT_THROW(hullDistance(all, adjacency.data(), 5, Vec(14, 0.0)), std::invalid_argument);
}

TEST(ViolatedSubgraphs, FarthestCandidatesComeFirst) {
  Graph c5 = fixtures::cycle(5);
  const std::vector<int> adjacency = adjacencyTable(c5);
  const Vec theta = thetaMatrixOfC5();
  // Every triple of C5 holds the theta point in its hull except none: the
  // whole cycle is the only candidate the point lies outside of.
  const std::vector<std::vector<int>> candidates = {{1, 2, 3}, {1, 2, 3, 4, 5}, {1, 3}};
  const auto chosen = farthestSubgraphs(candidates, 2, adjacency.data(), 5, theta);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0], (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(farthestSubgraphs(candidates, 9, adjacency.data(), 5, theta).size(), 3u);
}

}  // namespace
