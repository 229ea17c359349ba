#pragma once

#include <vector>

#include "graph/VertexAndEdge.h"

// The theta program of a graph stated straight in CSDP's own types and
// solved by CSDP's own driver, without the conic layer: the reference for
// the layer's overhead. Loops are left out and repeated edges count once,
// as in the bound code.
struct DirectResult {
  double value = 0.0;    // CSDP's primal objective
  double seconds = 0.0;  // building CSDP's problem and solving
  long long iterations = 0;
  int returnCode = -1;  // CSDP's
};

DirectResult solveThetaDirectly(int n, const std::vector<Edge>& edges);
