// local-search-bench: the largest stable set the local search finds within a
// time limit, from the empty set, on each instance file.
//   local-search-bench SECONDS FILE...
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "graph/Graph.h"
#include "heuristics/LocalSearchLowerBound.h"
#include "heuristics/StableSetLocalSearch.h"
#include "instance/InstanceReader.h"

int main(int argc, char** argv) {
  const double seconds = argc > 2 ? std::atof(argv[1]) : 0.0;
  if (seconds <= 0.0) {
    std::cerr << "usage: local-search-bench SECONDS FILE...\n";
    return 1;
  }
  std::cout << "instance,n,m,seconds_limit,size,seconds\n";
  for (int i = 2; i < argc; ++i) {
    InstanceFile file = readInstanceFile(argv[i]);
    if (file.status != InstanceFileStatus::Read) {
      std::cerr << file.message << "\n";
      return 1;
    }
    const int n = file.parsed.n;
    const int m = file.parsed.m;
    Graph graph(file.parsed.vertices, file.parsed.edges);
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
