#pragma once

#include <chrono>
#include <vector>

#include "bnb/NodeRules.h"
#include "graph/Graph.h"
#include "pilot/Pilot.h"
#include "run/Deadline.h"
#include "run/StopSignal.h"

namespace pilot {

// What every process holds: the instance and the two incumbent vectors.
struct Process {
  int rank = 0;
  int size = 0;
  int n = 0;
  int m = 0;
  Graph G;
  std::vector<int> x;  // best stable set known here
  std::vector<int> V;  // the incumbent vector last received with an incumbent value
  PilotRun run;
  std::chrono::steady_clock::time_point start;
  // The run's end by its time limit; never without one.
  Deadline deadline;

  const NodeRules& rules() const { return run.options.rules; }
  double secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Every process watches the limit and its own stop request itself: a
  // worker past either evaluates no further node and hands none on, so the
  // bounds of the nodes it drops stay what the result reports.
  bool mustStop() const { return stopSignal() != 0 || deadline.passed(); }
};

}  // namespace pilot
