#include "driver/RunEnd.h"

#include <chrono>
#include <iostream>
#include <new>
#include <string>

#include "result/Reports.h"
#include "result/Version.h"
#include "run/RunClock.h"
#include "symmetry/GraphAutomorphisms.h"

RootSymmetry findRootSymmetry(const SymmetrySettings& symmetry, const Graph& graph,
                              ProgressTable& progress) {
  RootSymmetry found;
  if (!symmetry.on) {
    return found;
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    const GraphAutomorphisms group = automorphismsOf(graph);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (group.computed) {
      found.groupOrder = group.order;
      found.orbits = group.numOrbits;
    }
    progress.note(symmetrySummary(group, seconds));
  } catch (const WrongAutomorphism& wrong) {
    // A generator that fails its check is a fault, said out loud; the group
    // is then not reported, and the search never depended on it.
    std::cerr << "tarnwick: the automorphism group is not reported: " << wrong.what() << std::endl;
  } catch (const std::bad_alloc&) {
    std::cerr << "tarnwick: the automorphism group is not reported: out of memory" << std::endl;
  }
  return found;
}

RunResult solverResult(RunStatus status, double wallSeconds, char** argv, const Instance& instance,
                       const MasterSettings& settings, const RootSymmetry& rootSymmetry,
                       const RunEndFigures& figures) {
  RunResult result;
  result.status = status;
  result.value = figures.value;
  result.stableSet = stableSetOf(*figures.x);
  result.bestBound = figures.bestBound;
  result.nodes = figures.nodes;
  result.pruned = figures.pruned;
  result.maxWorkers = figures.maxWorkers;
  result.processes = figures.processes;
  result.wallSeconds = wallSeconds;
  result.instance = argv[1];
  result.n = instance.n;
  result.m = instance.m;
  result.version = tarnwickVersion();
  result.totals = figures.totals;
  result.workersReported = figures.workersReported;
  result.allWorkersBusySeconds = figures.allWorkersBusySeconds;
  result.masterProcessorSeconds = processorSeconds();
  result.clique = settings.reading.complement;
  result.seed = settings.seed;
  result.rootSymmetry = rootSymmetry;
  result.orbitalBranching = settings.rules.symmetry.on;
  result.ruleCounts =
      settings.rules.lpReduction || settings.rules.unconfined || settings.rules.bitsetSearch;
  return result;
}

bool reportOptimum(char** argv, const Instance& instance, const RunEndFigures& figures,
                   double totalTime) {
  print_solution(instance.n, figures.x->data(), figures.value, figures.nodes, figures.pruned,
                 totalTime, figures.maxWorkers);
  return outputFile(argv, instance.n, figures.x->data(), figures.value, figures.nodes,
                    figures.pruned, totalTime, figures.maxWorkers);
}
