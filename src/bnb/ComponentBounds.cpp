#include "bnb/ComponentBounds.h"

#include <algorithm>
#include <vector>

#include "bnb/LowerBoundComputation.h"
#include "graph/Components.h"
#include "run/ErrorLine.h"
#include "run/ProcessState.h"

bool boundByComponents(Subproblem& node, int* x, int xLength) {
  const std::vector<std::vector<int>> components = connectedComponents(node.graph);
  if (components.size() < 2) {
    return false;
  }
  double boundSum = 0.0;
  double largestGap = -1.0;
  std::vector<int> s(node.graph.numVertices, 0);
  node.branchVar = 0;
  for (const std::vector<int>& component : components) {
    // The component as a node of its own, with nothing fixed and the
    // trivial bound, so that a failed computation leaves a proven one.
    Subproblem part;
    part.graph = inducedSubgraph(node.graph, component);
    part.depth = node.depth;
    part.upperBound = static_cast<double>(component.size());
    part.computeUpperBound();
    int found = 0;
    std::vector<int> partSet(component.size(), 0);
    if (g_lbndComp->getLowerBound(&part.graph, found, partSet.data()) != 0) {
      writeErrorLine("Problem computing lower bound");
      ++counterBoundComputationFailed;
      found = 0;
    }
    for (std::size_t i = 0; found > 0 && i < component.size(); ++i) {
      s[component[i] - 1] = partSet[i];
    }
    boundSum += part.upperBound;
    const double gap = part.upperBound - found;
    if (gap > largestGap && part.branchVar >= 1) {
      largestGap = gap;
      node.branchVar = component[part.branchVar - 1];
    }
  }
  node.upperBound = std::min(node.upperBound, node.constantTerm + boundSum);
  node.offerStableSet(s, x, xLength);
  return true;
}
