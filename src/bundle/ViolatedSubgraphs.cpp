#include "bundle/ViolatedSubgraphs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "sdp/ExactSubgraphModel.h"

namespace {

constexpr int kFrankWolfeSteps = 100;

double packedEntry(const std::vector<double>& packedX, int r, int c) {
  if (r < c) std::swap(r, c);
  return packedX[static_cast<size_t>(r) * (r - 1) / 2 + c - 1];
}

}  // namespace

double hullDistance(const std::vector<int>& subgraph, const int* adjacency, int n,
                    const std::vector<double>& packedX) {
  if (packedX.size() < static_cast<size_t>(n) * (n + 1) / 2) {
    throw std::invalid_argument("packedX: shorter than the packed lower triangle of order n");
  }
  const int k = static_cast<int>(subgraph.size());
  // The entries of the non-adjacent pairs (diagonal included), with the
  // weight of the Frobenius norm; on edges both X and every s s' vanish.
  std::vector<std::pair<int, int>> pairs;
  std::vector<double> weight;
  std::vector<double> x;
  for (int a = 0; a < k; ++a) {
    for (int c = a; c < k; ++c) {
      if (a != c && adjacency[(subgraph[a] - 1) * n + subgraph[c] - 1] == 1) continue;
      pairs.emplace_back(a, c);
      weight.push_back(a == c ? 1.0 : 2.0);
      x.push_back(packedEntry(packedX, subgraph[a], subgraph[c]));
    }
  }
  const size_t b = pairs.size();
  std::vector<std::vector<double>> vertices;
  for (const std::vector<int>& set : stableSetsOfSubgraph(subgraph, adjacency, n)) {
    std::vector<bool> member(k, false);
    for (int position : set) member[position - 1] = true;
    std::vector<double> vertex;
    for (const auto& [a, c] : pairs) vertex.push_back(member[a] && member[c] ? 1.0 : 0.0);
    vertices.push_back(std::move(vertex));
  }
  auto inner = [&](const std::vector<double>& u, const std::vector<double>& v) {
    double sum = 0.0;
    for (size_t e = 0; e < b; ++e) sum += weight[e] * u[e] * v[e];
    return sum;
  };
  auto difference = [&](const std::vector<double>& u, const std::vector<double>& v) {
    std::vector<double> d(u);
    for (size_t e = 0; e < b; ++e) d[e] -= v[e];
    return d;
  };
  // Pairwise Frank-Wolfe steps: weight moves from the active vertex that
  // rises most along the gradient to the one that falls most, which
  // converges linearly on a polytope.
  const size_t t = vertices.size();
  std::vector<double> lambda(t, 0.0);
  size_t nearest = 0;
  for (size_t s = 1; s < t; ++s) {
    const std::vector<double> d = difference(vertices[s], x);
    const std::vector<double> e = difference(vertices[nearest], x);
    if (inner(d, d) < inner(e, e)) nearest = s;
  }
  lambda[nearest] = 1.0;
  std::vector<double> z = vertices[nearest];
  for (int step = 0; step < kFrankWolfeSteps; ++step) {
    const std::vector<double> gradient = difference(z, x);
    size_t toward = 0;
    size_t away = nearest;
    double lowest = inner(vertices[0], gradient);
    double highest = -std::numeric_limits<double>::infinity();
    for (size_t s = 0; s < t; ++s) {
      const double value = inner(vertices[s], gradient);
      if (value < lowest) {
        lowest = value;
        toward = s;
      }
      if (lambda[s] > 0.0 && value > highest) {
        highest = value;
        away = s;
      }
    }
    if (toward == away || highest - lowest <= 1e-12) break;
    const std::vector<double> direction = difference(vertices[toward], vertices[away]);
    const double curvature = inner(direction, direction);
    const double gamma = std::min(lambda[away], (highest - lowest) / curvature);
    lambda[toward] += gamma;
    lambda[away] -= gamma;
    for (size_t e = 0; e < b; ++e) z[e] += gamma * direction[e];
  }
  const std::vector<double> residual = difference(z, x);
  return std::sqrt(std::max(0.0, inner(residual, residual)));
}

std::vector<std::vector<int>> farthestSubgraphs(const std::vector<std::vector<int>>& candidates,
                                                int count, const int* adjacency, int n,
                                                const std::vector<double>& packedX) {
  std::vector<double> distance;
  for (const std::vector<int>& candidate : candidates)
    distance.push_back(hullDistance(candidate, adjacency, n, packedX));
  std::vector<size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), 0);
  const size_t kept = std::min(order.size(), static_cast<size_t>(std::max(count, 0)));
  std::partial_sort(order.begin(), order.begin() + kept, order.end(),
                    [&](size_t a, size_t c) { return distance[a] > distance[c]; });
  std::vector<std::vector<int>> chosen;
  for (size_t i = 0; i < kept; ++i) chosen.push_back(candidates[order[i]]);
  return chosen;
}
