#pragma once

#include <vector>

// How a node picks the vertex it branches on from its per-vertex values
// (the first row of the relaxation's matrix, one value in [0, 1] per
// vertex). The legacy number of each rule is given beside it.
enum class BranchingRule {
  SmallestValue,  // 2: the vertex of smallest value
  LargestValue,   // 3: the vertex of largest value (the default)
  ClosestToMean,  // 4: the vertex whose value lies nearest the mean value
  ClosestToHalf,  // 5: the vertex whose value lies nearest 1/2
  Median,         // 6: the vertex holding the upper median value
  Random,         // any other number: a vertex drawn with std::rand()
};

// The rule a legacy number names: 2..6 as listed above, anything else Random.
BranchingRule branchingRuleFromNumber(int number);

// The local number (1..n) of the vertex `rule` picks from values[0..n), n
// no more than values.size(); 0 when n is 0. Ties go to the lowest number.
// The arithmetic (float sums, the median by std::nth_element) and the one
// std::rand() draw of Random are those the search has always used, so that
// a run with a seed repeats its tree exactly.
int chooseBranchingVertex(BranchingRule rule, const std::vector<float>& values, int n);
