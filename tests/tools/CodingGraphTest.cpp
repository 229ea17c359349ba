#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CodingGraph.h"

namespace {

std::vector<std::pair<int, int>> pairs(const std::vector<Edge>& edges) {
  std::vector<std::pair<int, int>> out;
  for (const Edge& e : edges) out.emplace_back(e.vertex1, e.vertex2);
  return out;
}

using Pairs = std::vector<std::pair<int, int>>;

}  // namespace

// Edge counts of the published graphs (the challenge set and the benchmark
// collections that ship them).
TEST(CodingGraph, ReproducesThePublishedEdgeCounts) {
  struct Case {
    std::string family;
    int n;
    std::size_t edges;
  };
  const std::vector<Case> cases{
      {"1dc", 64, 543},     {"1dc", 128, 1471},  {"1dc", 256, 3839},    {"1dc", 512, 9727},
      {"1dc", 1024, 24063}, {"2dc", 512, 54895}, {"2dc", 1024, 169162}, {"1tc", 64, 192},
      {"1tc", 128, 512},    {"1tc", 256, 1312},  {"1tc", 512, 3264},    {"1tc", 1024, 7936},
      {"1et", 64, 264},     {"1et", 128, 672},   {"1et", 256, 1664},    {"1et", 512, 4032},
      {"1et", 1024, 9600},  {"1zc", 128, 1120},  {"1zc", 512, 6912},    {"1zc", 1024, 16640},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codingEdges(c.family, c.n).size(), c.edges) << c.family << "." << c.n;
  }
}

// Words of 2 bits by hand: 00 01 10 11 are vertices 1..4.
TEST(CodingGraph, SmallestGraphsByHand) {
  // One deletion: 00 and 01 both can lose a bit to 0, ...; only 00 and 11
  // share no received word.
  EXPECT_EQ(pairs(codingEdges("1dc", 4)), (Pairs{{1, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 4}}));
  // A transposition turns 01 into 10; the end-around one adds nothing new.
  EXPECT_EQ(pairs(codingEdges("1tc", 4)), (Pairs{{2, 3}}));
  EXPECT_EQ(pairs(codingEdges("1et", 4)), (Pairs{{2, 3}}));
  // 1 -> 0: 01 and 10 may arrive as 00; 11 as 01 or 10.
  EXPECT_EQ(pairs(codingEdges("1zc", 4)), (Pairs{{1, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 4}}));
  // Two deletions of 2 bits leave nothing to tell the words apart.
  EXPECT_EQ(codingEdges("2dc", 4).size(), 6u);
}

TEST(CodingGraph, RejectsAnUnknownFamilyOrSize) {
  EXPECT_THROW(codingEdges("3dc", 64), std::invalid_argument);
  for (int n : {0, 2, 3, 100, 1 << 17}) {
    EXPECT_THROW(codingEdges("1dc", n), std::invalid_argument) << n;
  }
}
