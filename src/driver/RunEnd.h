#pragma once

#include <vector>

#include "bnb/OrbitalBranching.h"
#include "driver/MasterScheduler.h"
#include "driver/Messages.h"
#include "driver/ProgressTable.h"
#include "graph/Graph.h"
#include "result/ProcessFigures.h"
#include "result/ResultJson.h"

// The parts of a run's end that the master shares with the launching
// process when that one answers at once, before any job starts.

// The automorphism group of the graph searched, with one line beside the
// progress table, when `symmetry` asks for it; none otherwise, or when a
// generator fails its check (said on standard error).
RootSymmetry findRootSymmetry(const SymmetrySettings& symmetry, const Graph& graph,
                              ProgressTable& progress);

// What the end of a run counts, beside the instance and its settings.
struct RunEndFigures {
  int value = 0;
  const std::vector<int>* x = nullptr;  // the incumbent's indicator
  double bestBound = 0.0;
  int nodes = 0;
  int pruned = 0;
  int maxWorkers = 0;
  int processes = 0;
  // Summed over the processes whose figures arrived.
  ProcessFigures totals;
  int workersReported = 0;
  double allWorkersBusySeconds = 0.0;
};

// The result file's contents of a run of the solver on argv[1].
RunResult solverResult(RunStatus status, double wallSeconds, char** argv, const Instance& instance,
                       const MasterSettings& settings, const RootSymmetry& rootSymmetry,
                       const RunEndFigures& figures);

// The reports of a proven optimum: the console report and the optimum's
// file; false when the file could not be written.
bool reportOptimum(char** argv, const Instance& instance, const RunEndFigures& figures,
                   double totalTime);
