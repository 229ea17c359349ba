// rounding-bench: wall time of the greedy lower bounds on one G(n, p).
//
//   rounding-bench [--only rounding|first-fit] N P [SEED]
//
// Prints "n m rounding_seconds rounding_size first_fit_seconds first_fit_size"
// for the graph `tarnwick-gen N P SEED` would write (P = 0: edgeless). The
// rounding is the master's first lower bound of the theta bounds: the
// greedy of a random vector and of params.roundingTrials more; first fit is
// the trivial bound. A part left out by --only prints "-".

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "RandomGraph.h"
#include "bnb/BoundComputationTrivial.h"
#include "bnb/Params.h"
#include "graph/Graph.h"
#include "sdp/BoundComputationTheta.h"

namespace {

const char* const kUsage = "usage: rounding-bench [--only rounding|first-fit] N P [SEED]\n";

template <typename Bound>
void timeLowerBound(Graph& graph, Bound& bound) {
  std::vector<int> x(graph.numVertices, 0);
  int size = 0;
  auto start = std::chrono::steady_clock::now();
  bound.getLowerBound(&graph, size, x.data());
  std::cout << ' '
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            << ' ' << size;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string only;
  if (args.size() >= 2 && args[0] == "--only") {
    only = args[1];
    args.erase(args.begin(), args.begin() + 2);
    if (only != "rounding" && only != "first-fit") {
      std::cerr << kUsage;
      return 1;
    }
  }
  if (args.size() < 2 || args.size() > 3) {
    std::cerr << kUsage;
    return 1;
  }
  const int n = std::atoi(args[0].c_str());
  const double p = std::atof(args[1].c_str());
  const auto seed = static_cast<std::uint32_t>(args.size() == 3 ? std::atoll(args[2].c_str()) : 1);
  if (n < 1 || p < 0.0 || p > 1.0) {
    std::cerr << kUsage;
    return 1;
  }
  read_params();
  std::vector<Vertex> vertices;
  for (int v = 1; v <= n; ++v) vertices.push_back({v, v});
  std::vector<Edge> edges = p > 0.0 ? randomEdges(n, p, seed) : std::vector<Edge>();
  Graph graph(vertices, edges);
  std::cout.precision(4);
  std::cout << n << ' ' << graph.numEdges;
  if (only != "first-fit") {
    BoundComputationTheta theta;
    timeLowerBound(graph, theta);
  } else {
    std::cout << " - -";
  }
  if (only != "rounding") {
    BoundComputationTrivial trivial;
    timeLowerBound(graph, trivial);
  } else {
    std::cout << " - -";
  }
  std::cout << std::endl;
  return 0;
}
