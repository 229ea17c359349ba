#pragma once

// The vocabulary shared by the reader, the nodes, the messages and the bounds:
// a vertex with its number in the input graph and in the current reduced
// graph, and an edge between two local numbers.

struct Vertex {
  int globalNumber;
  int localNumber;
};

struct Edge {
  int vertex1;
  int vertex2;
};
