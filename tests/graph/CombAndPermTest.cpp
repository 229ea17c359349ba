/*
 * Runs detail::combine_discontinuous on the sequence 1..n and records each subset the visitor is
 * shown. The enumerator permutes the sequence in place, so the tests look at three things
 * together: the recorded visits, the returned flag and the final state of the sequence. Expected
 * visits come from a separate generator that shares no code with the enumerator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "graph/CombAndPerm.h"

namespace {

using Iter = std::vector<int>::iterator;
using Subsets = std::vector<std::vector<int>>;

// k-combinations of 1..n in lexicographic order, built without the enumerator.
Subsets lexicographicCombinations(int n, int k) {
  Subsets all;
  std::vector<int> current(k);
  std::iota(current.begin(), current.end(), 1);
  while (true) {
    all.push_back(current);
    int i = k - 1;
    // Position i can hold at most n - k + i + 1. With n=4, k=2 the limits are 3 and 4, so {1,4}
    // skips its full last position, raises the first to 2 and refills to {2,3}.
    while (i >= 0 && current[i] == n - k + i + 1) {
      --i;
    }
    // No position can grow, so this was the last combination. For k = 0 this happens at once,
    // after the single empty combination has been stored.
    if (i < 0) {
      return all;
    }
    ++current[i];
    for (int j = i + 1; j < k; ++j) {
      current[j] = current[j - 1] + 1;
    }
  }
}

// Enumerates the k-subsets of 1..n, recording every visited range; the
// visitor accepts the visit with index acceptAt (never when negative).
struct Enumeration {
  Subsets visits;
  std::vector<int> sequence;
  bool result;
};

Enumeration enumerate(int n, int k, int acceptAt) {
  Enumeration run;
  run.sequence.resize(n);
  std::iota(run.sequence.begin(), run.sequence.end(), 1);
  auto visitor = [&run, acceptAt](Iter first, Iter last) {
    // Recording comes before the decision, so an accepted subset is also the last entry in visits.
    run.visits.emplace_back(first, last);
    // The index of the visit just recorded; a negative acceptAt never equals it, so the
    // enumeration runs to its end.
    return static_cast<int>(run.visits.size()) - 1 == acceptAt;
  };
  const Iter first = run.sequence.begin();
  const Iter mid = first + k;
  // The visitor holds run by reference, so visits land in run even if the visitor itself is
  // copied.
  detail::bound_range<Iter, decltype(visitor)> f(visitor, first, mid);
  run.result = detail::combine_discontinuous(first, mid, k, mid, run.sequence.end(), n - k, f);
  return run;
}

TEST(CombineDiscontinuous, TwoSubsetsOfFourComeInLexicographicOrderAndTheSequenceIsRestored) {
  const Enumeration run = enumerate(4, 2, -1);
  EXPECT_FALSE(run.result);
  EXPECT_EQ(run.visits, (Subsets{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  EXPECT_EQ(run.sequence, (std::vector<int>{1, 2, 3, 4}));
}

TEST(CombineDiscontinuous, AcceptingTheThirdSubsetStopsWithItInFront) {
  const Enumeration run = enumerate(4, 2, 2);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.visits.size(), 3u);
  EXPECT_EQ(run.sequence[0], 1);
  // The visits run {1,2}, {1,3}, {1,4}, so index 2 leaves 1 and 4 in the first two places.
  EXPECT_EQ(run.sequence[1], 4);
}

// Every (n, k) up to 8 exercises both shapes of the discontinuous rotation
// (subset range shorter and longer than the rest).
TEST(CombineDiscontinuous, VisitsEveryKSubsetOnceInOrderForAllSmallSizes) {
  for (int n = 0; n <= 8; ++n) {
    for (int k = 0; k <= n; ++k) {
      SCOPED_TRACE("n=" + std::to_string(n) + " k=" + std::to_string(k));
      const Enumeration run = enumerate(n, k, -1);
      EXPECT_FALSE(run.result);
      EXPECT_EQ(run.visits, lexicographicCombinations(n, k));
      std::vector<int> initial(n);
      std::iota(initial.begin(), initial.end(), 1);
      // An enumeration that is never accepted must put the sequence back in its starting order.
      EXPECT_EQ(run.sequence, initial);
    }
  }
}

TEST(CombineDiscontinuous, StopsAtTheAcceptedSubsetAndKeepsAPermutation) {
  for (const auto& [n, k] : std::vector<std::pair<int, int>>{{6, 2}, {6, 3}, {6, 5}, {7, 4}}) {
    const Subsets expected = lexicographicCombinations(n, k);
    for (int j = 0; j < static_cast<int>(expected.size()); ++j) {
      SCOPED_TRACE("n=" + std::to_string(n) + " k=" + std::to_string(k) +
                   " accept=" + std::to_string(j));
      const Enumeration run = enumerate(n, k, j);
      EXPECT_TRUE(run.result);
      ASSERT_EQ(run.visits.size(), static_cast<std::size_t>(j) + 1);
      // After acceptance the chosen subset stays in the first k places, in ascending order.
      EXPECT_EQ(std::vector<int>(run.sequence.begin(), run.sequence.begin() + k), expected[j]);
      std::vector<int> sorted = run.sequence;
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> initial(n);
      std::iota(initial.begin(), initial.end(), 1);
      // The rest may be in another order, but no element may be lost or duplicated.
      EXPECT_EQ(sorted, initial);
    }
  }
}

}  // namespace
