#include "bnb/Params.h"

Params params;

void read_params() {
  params.depthFirst = 1;
  params.exhaustiveMaxVertices = 3;
  params.includeFirst = 1;
  params.branchingRule = 3;
  params.roundingTrials = 3;
  params.subgraphCounts = {{3, 500}, {4, 500}, {5, 500}, {6, 0}, {7, 0}};
  params.bundleSeriousStepFactor = 0.075;
  params.bundleTolerance = 0.0001;
  params.bundleMaxIterations = 30;
  params.bundleMinWeight = 1e-10;
  params.bundleWeightDecreaseFactor = 0.5;
  params.printEdges = 0;
  params.printVertices = 0;
  params.printLocalNumbers = 0;
  params.printGlobalNumbers = 0;
}
