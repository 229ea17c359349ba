#pragma once

#include <string>
#include <vector>

#include "bnb/NodeRules.h"
#include "bnb/Subproblem.h"
#include "driver/Messages.h"
#include "result/ProcessFigures.h"

// A worker's role: receives the instance once, then evaluates one node at a
// time for the master until it is told to stop. It keeps no queue; between
// nodes it keeps only its own best stable set (g_lowerBound and x). Once
// stopped it sends the master its figures for the result file. A node whose
// evaluation throws (out of memory, any exception) is answered with a failed
// reply that says why, and so is every later one.
class WorkerLoop {
 public:
  explicit WorkerLoop(int rank);
  // A worker always ends with status 0: a run that ends badly says so
  // through the master's status alone. A worker that ended first with
  // another would have the launcher take the job down while the master
  // still finishes, and name the worker as the process that failed.
  void run();

 private:
  // Bounds one node and sends the master its replies.
  void evaluate(int lb, NodeDescription& node);
  // Computes the node's bounds (the lower one against the master's lb) and
  // counts the time they take.
  void bound(int lb);

  int rank_;
  NodeRules rules_;
  Instance instance_;
  std::vector<int> x_;
  Subproblem workingNode_;
  ProcessFigures figures_;
  std::string failure_;  // empty while no evaluation has failed
};
