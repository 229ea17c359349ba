#include "bnb/Branching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// First position (lowest vertex) whose key is strictly smallest.
template <typename Key>
int firstMinimum(int n, Key key) {
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (key(i) < key(best)) best = i;
  return best + 1;
}

}  // namespace

BranchingRule branchingRuleFromNumber(int number) {
  switch (number) {
    case 2:
      return BranchingRule::SmallestValue;
    case 3:
      return BranchingRule::LargestValue;
    case 4:
      return BranchingRule::ClosestToMean;
    case 5:
      return BranchingRule::ClosestToHalf;
    case 6:
      return BranchingRule::Median;
    default:
      return BranchingRule::Random;
  }
}

int chooseBranchingVertex(BranchingRule rule, const std::vector<float>& values, int n) {
  if (n <= 0) return 0;
  const std::vector<float>& v = values;
  switch (rule) {
    case BranchingRule::SmallestValue:
      return firstMinimum(n, [&](int i) { return v[i]; });
    case BranchingRule::LargestValue:
      return firstMinimum(n, [&](int i) { return -v[i]; });
    case BranchingRule::ClosestToMean: {
      float sum = 0.0f;
      for (int i = 0; i < n; ++i) sum += v[i];
      float mean = sum / n;
      return firstMinimum(n, [&](int i) { return std::fabs(v[i] - mean); });
    }
    case BranchingRule::ClosestToHalf:
      return firstMinimum(n, [&](int i) { return std::fabs(double(v[i]) - 0.5); });
    case BranchingRule::Median: {
      std::vector<float> copy(v.begin(), v.begin() + n);
      std::nth_element(copy.begin(), copy.begin() + n / 2, copy.end());
      float median = copy[n / 2];
      return static_cast<int>(std::find(v.begin(), v.begin() + n, median) - v.begin()) + 1;
    }
    case BranchingRule::Random:
      break;
  }
  return std::rand() % n + 1;
}
