#include "graph/StableSetCheck.h"

#include <algorithm>

bool isStableSetIndicator(const std::vector<Edge>& edges, const std::vector<int>& x, int size) {
  if (std::any_of(x.begin(), x.end(), [](int entry) { return entry != 0 && entry != 1; }) ||
      std::count(x.begin(), x.end(), 1) != size) {
    return false;
  }
  const auto in = [&x](int v) {
    return v >= 1 && v <= static_cast<int>(x.size()) && x[v - 1] == 1;
  };
  return std::none_of(edges.begin(), edges.end(), [&in](const Edge& e) {
    return e.vertex1 != e.vertex2 && in(e.vertex1) && in(e.vertex2);
  });
}
