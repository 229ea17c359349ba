#include "bnb/Params.h"

#include <cstdlib>
#include <sstream>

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

bool parseSubgraphCounts(const std::string& text, std::map<int, int>& counts) {
  counts.clear();
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    int order = 0;
    int count = 0;
    char colon = 0;
    std::istringstream pair(item);
    if (!(pair >> order >> colon >> count) || colon != ':' || order < 1 || count < 0 ||
        !pair.eof()) {
      counts.clear();
      return false;
    }
    counts[order] = count;
  }
  return !counts.empty();
}

bool subgraphCountsFromEnvironment(std::map<int, int>& counts, std::string& error) {
  const char* setting = std::getenv("TARNWICK_SUBGRAPH_COUNTS");
  if (setting == nullptr) return true;
  std::map<int, int> parsed;
  if (!parseSubgraphCounts(setting, parsed)) {
    error = std::string("TARNWICK_SUBGRAPH_COUNTS: \"") + setting +
            "\" is no list of subgraph order:count pairs such as 3:500,4:500,5:500";
    return false;
  }
  counts = parsed;
  return true;
}
