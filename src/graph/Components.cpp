#include "graph/Components.h"

#include <algorithm>
#include <stdexcept>
#include <string>

std::vector<std::vector<int>> connectedComponents(const Graph& graph) {
  const int n = graph.numVertices;
  std::vector<std::vector<int>> neighbours(n + 1);
  for (const Edge& e : graph.edges) {
    neighbours[e.vertex1].push_back(e.vertex2);
    neighbours[e.vertex2].push_back(e.vertex1);
  }
  std::vector<int> component(n + 1, -1);
  std::vector<std::vector<int>> components;
  for (int start = 1; start <= n; ++start) {
    if (component[start] >= 0) {
      continue;
    }
    const int id = static_cast<int>(components.size());
    components.emplace_back();
    std::vector<int> stack{start};
    component[start] = id;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      components[id].push_back(v);
      for (int u : neighbours[v]) {
        if (component[u] < 0) {
          component[u] = id;
          stack.push_back(u);
        }
      }
    }
    std::sort(components[id].begin(), components[id].end());
  }
  return components;
}

Graph inducedSubgraph(const Graph& graph, const std::vector<int>& localNumbers) {
  std::vector<int> position(graph.numVertices + 1, 0);
  std::vector<Vertex> vertices;
  for (int v : localNumbers) {
    if (v < 1 || v > graph.numVertices || position[v] != 0) {
      throw std::invalid_argument("localNumbers must hold distinct vertices of the graph, got " +
                                  std::to_string(v));
    }
    vertices.push_back({graph.vertices[v - 1].globalNumber, static_cast<int>(vertices.size()) + 1});
    position[v] = static_cast<int>(vertices.size());
  }
  std::vector<Edge> edges;
  for (const Edge& e : graph.edges) {
    if (position[e.vertex1] != 0 && position[e.vertex2] != 0) {
      edges.push_back({position[e.vertex1], position[e.vertex2]});
    }
  }
  return Graph(vertices, edges);
}
