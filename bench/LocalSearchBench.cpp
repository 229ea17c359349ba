// local-search-bench: the largest stable set the local search finds within a
// time limit, from the empty set, on each instance file.
//   local-search-bench SECONDS FILE...
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bnb/LocalSearchLowerBound.h"
#include "bnb/StableSetLocalSearch.h"
#include "graph/Graph.h"
#include "instance/InstanceReader.h"

int main(int argc, char** argv) {
  const double seconds = argc > 2 ? std::atof(argv[1]) : 0.0;
  if (seconds <= 0.0) {
    std::cerr << "usage: local-search-bench SECONDS FILE...\n";
    return 1;
  }
  std::cout << "instance,n,m,seconds_limit,size,seconds\n";
  for (int i = 2; i < argc; ++i) {
    std::string prefix = "local-search-bench";
    char* readerArgs[] = {argv[0], argv[i], prefix.data()};
    int n = 0;
    int m = 0;
    std::vector<Vertex> vertices;
    std::vector<Edge> edges;
    read_input(readerArgs, n, m, vertices, edges);
    Graph graph(vertices, edges);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> set = StableSetLocalSearch(graph).search(
        {}, {1LL << 62, 0, seconds}, LocalSearchLowerBound::kRandomSeed);
    const double used =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << argv[i] << "," << n << "," << m << "," << seconds << "," << set.size() << ","
              << used << std::endl;
  }
  return 0;
}
