#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "RandomSystem.h"
#include "conic/socp/KktPartition.h"

namespace conic {
namespace newton_fixtures {
namespace {

// Components of the graph without its dense nodes by a plain search over an
// adjacency matrix, as sets; rows that meet no non-dense node are left out,
// as they belong to the tail.
std::vector<std::set<int>> naiveComponents(const LinkGraph& g, std::vector<bool>& inTail) {
  const int n = g.numNodes();
  auto dense = [&](int node) { return node < g.numColumnNodes && g.dense[node]; };
  std::vector<std::vector<bool>> adjacent(n, std::vector<bool>(n, false));
  for (const auto& [a, b] : g.links) {
    if (a == b || dense(a) || dense(b)) continue;
    adjacent[a][b] = adjacent[b][a] = true;
  }
  inTail.assign(n, false);
  for (int node = 0; node < n; ++node) {
    const bool alone = std::none_of(adjacent[node].begin(), adjacent[node].end(),
                                    [](bool linked) { return linked; });
    inTail[node] = dense(node) || (node >= g.numColumnNodes && alone);
  }
  std::vector<bool> seen(n, false);
  std::vector<std::set<int>> components;
  for (int start = 0; start < n; ++start) {
    if (seen[start] || inTail[start]) continue;
    std::set<int> component;
    std::vector<int> stack = {start};
    seen[start] = true;
    while (!stack.empty()) {
      const int node = stack.back();
      stack.pop_back();
      component.insert(node);
      for (int other = 0; other < n; ++other) {
        if (adjacent[node][other] && !seen[other]) {
          seen[other] = true;
          stack.push_back(other);
        }
      }
    }
    components.push_back(component);
  }
  return components;
}

// The partition against a naive component search: the positions are a
// permutation; the tail is the dense nodes and the rows only they touch;
// every component of at most maxDenseComponent nodes is one dense block with
// exactly the nodes that meet a dense node last; the larger ones make up the
// sparse block; the coupling rows are the coupled positions and then the
// sparse block, and exist only with a tail.
TEST(KktPartitionTest, BlocksAreTheComponentsOfANaiveSearch) {
  const std::vector<LinkShape> cases = {
      {"SmallComponentsWithTail", 30, 40, 3, 30, 100},
      {"SmallComponentsWithoutDenseNodes", 30, 40, 0, 30, 100},
      {"LargeAndSmallComponents", 30, 40, 2, 45, 6},
      {"OneLargeComponent", 20, 30, 1, 200, 10},
      {"NoLinks", 5, 6, 0, 0, 100},
  };
  for (const LinkShape& c : cases) {
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(c.name + " seed " + std::to_string(seed));
      const LinkGraph g = randomLinkGraph(c, seed);
      const KktPartition p(g.numColumnNodes, g.numRows, g.dense, g.links, c.maxDenseComponent);
      const int n = g.numNodes();
      ASSERT_EQ(p.numNodes(), n);
      for (int node = 0; node < n; ++node) ASSERT_EQ(p.nodeAt(p.position(node)), node);

      std::vector<bool> inTail;
      const std::vector<std::set<int>> components = naiveComponents(g, inTail);
      std::set<int> tail, expectedTail;
      for (int q = p.tailFirst(); q < n; ++q) tail.insert(p.nodeAt(q));
      for (int node = 0; node < n; ++node) {
        if (inTail[node]) expectedTail.insert(node);
      }
      EXPECT_EQ(tail, expectedTail);
      EXPECT_EQ(p.tailSize(), static_cast<int>(expectedTail.size()));

      std::vector<bool> meetsDense(n, false);
      for (const auto& [a, b] : g.links) {
        if (a < g.numColumnNodes && g.dense[a] && !inTail[b]) meetsDense[b] = true;
        if (b < g.numColumnNodes && g.dense[b] && !inTail[a]) meetsDense[a] = true;
      }
      std::set<std::set<int>> expectedDense;
      std::set<int> expectedSparse;
      for (const std::set<int>& component : components) {
        if (static_cast<int>(component.size()) <= c.maxDenseComponent) {
          expectedDense.insert(component);
        } else {
          expectedSparse.insert(component.begin(), component.end());
        }
      }
      std::set<std::set<int>> dense;
      std::vector<int> expectedCoupling;
      for (std::size_t k = 0; k < p.components().size(); ++k) {
        const KktPartition::Component& block = p.components()[k];
        std::set<int> nodes;
        for (int q = block.first; q < block.first + block.size; ++q) {
          nodes.insert(p.nodeAt(q));
          EXPECT_EQ(p.componentOf(q), static_cast<int>(k));
          const bool last = q >= block.first + block.size - block.coupled;
          EXPECT_EQ(meetsDense[p.nodeAt(q)], last) << "position " << q;
          if (last) expectedCoupling.push_back(q);
        }
        dense.insert(nodes);
      }
      EXPECT_EQ(dense, expectedDense);
      EXPECT_EQ(p.numComponentCouplingRows(),
                p.tailSize() == 0 ? 0 : static_cast<int>(expectedCoupling.size()));
      std::set<int> sparse;
      for (int q = p.sparseFirst(); q < p.sparseFirst() + p.sparseSize(); ++q) {
        sparse.insert(p.nodeAt(q));
        EXPECT_EQ(p.componentOf(q), -1);
        expectedCoupling.push_back(q);
      }
      EXPECT_EQ(sparse, expectedSparse);
      EXPECT_EQ(p.sparseFirst() + p.sparseSize(), p.tailFirst());

      if (p.tailSize() == 0) expectedCoupling.clear();
      EXPECT_EQ(p.couplingPositions(), expectedCoupling);
      for (int q = 0; q < n; ++q) {
        const auto at = std::find(expectedCoupling.begin(), expectedCoupling.end(), q);
        const int row =
            at == expectedCoupling.end() ? -1 : static_cast<int>(at - expectedCoupling.begin());
        EXPECT_EQ(p.couplingOf(q), row) << "position " << q;
      }
    }
  }
}

}  // namespace
}  // namespace newton_fixtures
}  // namespace conic
