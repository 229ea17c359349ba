#pragma once

#include <map>

// Fixed run parameters; read_params() fills every field once at start-up.
struct Params {
  int depthFirst;
  int exhaustiveMaxVertices;
  int includeFirst;
  int branchingRule;
  int roundingTrials;
  std::map<int, int> subgraphCounts;
  double bundleSeriousStepFactor;
  double bundleTolerance;
  int bundleMaxIterations;
  double bundleMinWeight;
  double bundleWeightDecreaseFactor;
  int printEdges;
  int printVertices;
  int printLocalNumbers;
  int printGlobalNumbers;
};

extern Params params;

void read_params();
