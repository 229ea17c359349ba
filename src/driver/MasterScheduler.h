#pragma once

#include <vector>

#include "bnb/Subproblem.h"
#include "driver/Messages.h"
#include "driver/NodeQueue.h"

// The master's role: owns the queue of open nodes, the incumbent and the
// table of busy workers; hands nodes to idle workers, collects their replies,
// branches, writes the periodic files and ends the run with its report.
class MasterScheduler {
 public:
  // startTime: origin of the reported total time; timeOrigin: origin of the
  // periodic time checks; both read from `clock`.
  MasterScheduler(char** argv, int processCount, double startTime, double timeOrigin,
                  double (*clock)());
  void run();

 private:
  enum class Phase { Dispatch, TimeLimit };

  void setUp();
  // Returns true when the search is over: the queue is empty and every
  // worker idle.
  bool dispatchPass();
  Phase receivePhase();
  void handleBetterSet(int worker);
  // Receives a branched reply and returns the rebuilt node.
  Subproblem receiveBranchedNode(int worker, int& branchVar);
  // Returns true when the time limit has passed.
  bool timeChecks();
  void optimalEnd();
  void timeLimitEnd();
  // Lets every busy worker finish its node before it is stopped.
  void drainAndStopWorkers();
  int findFreeWorker() const;
  void occupy(int worker);
  void release(int worker);
  double elapsed() const;

  char** argv_;
  int processCount_;
  double startTime_;
  double timeOrigin_;
  double (*clock_)();

  Instance instance_;
  std::vector<int> x_;
  std::vector<int> receiveBuffer_;
  NodeQueue queue_;
  std::vector<int> busy_;
  int idleCount_;
  int activeCount_;
  int nodeCount_;
  int prunedCount_;
  int maxWorkers_;
  double limitBound_;
  Subproblem workingNode_;
};

// Lowest rank w in 1..processCount-1 with busy[w] == 0; 0 when there is none.
int findFreeWorker(const std::vector<int>& busy, int processCount);
