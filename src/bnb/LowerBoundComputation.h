#pragma once

class Graph;

class LowerBoundComputation {
 public:
  // Looks for a stable set of `graph` larger than `lowerBound`; if found,
  // stores its size in `lowerBound` and its 0/1 indicator (by local number)
  // in x[0..numVertices). Returns 0 on success, non-zero on failure.
  virtual int getLowerBound(Graph* graph, int& lowerBound, int* x) = 0;
  virtual ~LowerBoundComputation();
};
