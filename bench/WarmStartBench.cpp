// warm-start-bench: the search tree of one graph, walked alone (depth first,
// the child that takes the branching vertex first, the known stability number
// as the incumbent, no node rules), with every node bounded twice by the
// theta model on the first-order engine: once from the kept iterate of its
// parent, once from the engine's own point. The tree follows the warm-started
// bounds; the cold ones only count.
//
//   warm-start-bench [--max-nodes N] ALPHA FILE
//
// One line: "name n m nodes solves cold-iterations warm-iterations
// median-ratio cold-s warm-s", over the nodes that had a start (all but the
// root), where median-ratio is the median of warm over cold iterations per
// node. TARNWICK_SDP_ENGINE, when set, overrides the first-order engine.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bnb/Params.h"
#include "bnb/Pruning.h"
#include "bnb/Subproblem.h"
#include "graph/Graph.h"
#include "instance/InstanceReader.h"
#include "sdp/BoundComputationTheta.h"

namespace {

const char* const kUsage = "usage: warm-start-bench [--max-nodes N] ALPHA FILE\n";

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A theta bound with warm starts on or off (the switch is read when it is made).
std::unique_ptr<BoundComputationTheta> makeBound(bool warm) {
  if (warm)
    unsetenv("TARNWICK_WARM_START");
  else
    setenv("TARNWICK_WARM_START", "0", 1);
  return std::make_unique<BoundComputationTheta>();
}

struct Walk {
  long long nodes = 0;
  long long solves = 0;
  long long coldIterations = 0;
  long long warmIterations = 0;
  double coldSeconds = 0.0;
  double warmSeconds = 0.0;
  std::vector<double> ratios;
};

}  // namespace

int main(int argc, char** argv) {
  long long maxNodes = 2000;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--max-nodes" && i + 1 < argc) {
      maxNodes = std::atoll(argv[++i]);
    } else {
      words.push_back(arg);
    }
  }
  if (words.size() != 2 || maxNodes < 1) {
    std::cerr << kUsage;
    return 1;
  }
  const int alpha = std::atoi(words[0].c_str());
  std::ifstream in(words[1]);
  ParsedInstance instance = parseInstance(in);
  if (!in.good() && !in.eof()) {
    std::cerr << "warm-start-bench: cannot read " << words[1] << "\n";
    return 1;
  }
  if (!instance.ok()) {
    std::cerr << "warm-start-bench: " << words[1] << ": " << instance.defect.message << "\n";
    return 1;
  }
  read_params();
  setenv("TARNWICK_SDP_ENGINE", "first-order", 0);
  const std::unique_ptr<BoundComputationTheta> cold = makeBound(false);
  const std::unique_ptr<BoundComputationTheta> warm = makeBound(true);

  Graph input(instance.vertices, instance.edges);
  std::vector<Subproblem> stack{Subproblem(input)};
  Walk walk;
  const double threshold = improvementThreshold(alpha);
  while (!stack.empty() && walk.nodes < maxNodes) {
    Subproblem node = stack.back();
    stack.pop_back();
    ++walk.nodes;
    const double pruneBelow = threshold - node.constantTerm;
    const bool root = walk.nodes == 1;
    const auto coldBefore = cold->startFigures();
    double start = now();
    if (!root) cold->getUpperBound(&node.graph, node.constantTerm, pruneBelow);
    const double coldSeconds = now() - start;
    const auto warmBefore = warm->startFigures();
    start = now();
    const NodeBound warmBound = warm->getUpperBound(&node.graph, node.constantTerm, pruneBelow);
    if (!warmBound.proven()) {
      std::cerr << "warm-start-bench: a bound failed at node " << walk.nodes << "\n";
      return 1;
    }
    const double bound = warmBound.bound;
    const int branchVar = warmBound.branchVertex;
    const double warmSeconds = now() - start;
    const long long warmIterations =
        warm->startFigures().warmIterations - warmBefore.warmIterations;
    if (!root && warm->startFigures().warmSolves > warmBefore.warmSolves) {
      const long long coldIterations =
          cold->startFigures().coldIterations - coldBefore.coldIterations;
      ++walk.solves;
      walk.coldIterations += coldIterations;
      walk.warmIterations += warmIterations;
      walk.coldSeconds += coldSeconds;
      walk.warmSeconds += warmSeconds;
      if (coldIterations > 0) walk.ratios.push_back(double(warmIterations) / coldIterations);
    }
    if (cannotImprove(node.constantTerm + bound, alpha) || branchVar < 1 ||
        branchVar > node.graph.numVertices)
      continue;
    node.upperBound = node.constantTerm + bound;
    stack.push_back(Subproblem(node, branchVar, 0));
    stack.push_back(Subproblem(node, branchVar, 1));
  }
  std::sort(walk.ratios.begin(), walk.ratios.end());
  const double median = walk.ratios.empty() ? 0.0 : walk.ratios[walk.ratios.size() / 2];
  std::string name = words[1].substr(words[1].find_last_of('/') + 1);
  std::cout << name << " " << instance.n << " " << instance.m << " " << walk.nodes << " "
            << walk.solves << " " << walk.coldIterations << " " << walk.warmIterations << " "
            << std::fixed << std::setprecision(3) << median << " " << walk.coldSeconds << " "
            << walk.warmSeconds << std::endl;
  return 0;
}
