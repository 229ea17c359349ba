#include "driver/MasterScheduler.h"

#include <algorithm>

#include "bnb/DriverGlobals.h"
#include "bnb/LowerBoundComputation.h"
#include "driver/InstanceReader.h"
#include "driver/MessageTags.h"
#include "driver/Pruning.h"
#include "driver/Reports.h"
#include "driver/Tarnwick.h"
#include "graph/Graph.h"

namespace {

constexpr double kTimeLimitSeconds = 43200.0;
constexpr int kNever = 2147483647;
constexpr int kHourSeconds = 3600;

}  // namespace

int findFreeWorker(const std::vector<int>& busy, int processCount) {
  for (int w = 1; w < processCount; ++w) {
    if (busy[w] == 0) {
      return w;
    }
  }
  return 0;
}

MasterScheduler::MasterScheduler(char** argv, int processCount, double startTime, double timeOrigin,
                                 double (*clock)())
    : argv_(argv),
      processCount_(processCount),
      startTime_(startTime),
      timeOrigin_(timeOrigin),
      clock_(clock),
      busy_(processCount, 0),
      idleCount_(processCount - 1),
      activeCount_(0),
      nodeCount_(1),
      prunedCount_(0),
      maxWorkers_(0),
      limitBound_(kNoBound) {
  busy_[0] = 1;
}

void MasterScheduler::run() {
  setUp();
  while (true) {
    if (dispatchPass()) {
      optimalEnd();
      return;
    }
    if (activeCount_ > 0 && receivePhase() == Phase::TimeLimit) {
      timeLimitEnd();
      return;
    }
  }
}

void MasterScheduler::setUp() {
  read_input(argv_, instance_.n, instance_.m, instance_.vertices, instance_.edges);
  for (int w = 1; w < processCount_; ++w) {
    sendInstance(w, instance_);
  }
  x_.assign(instance_.n, 0);
  receiveBuffer_.assign(instance_.n, 0);
  Graph root(instance_.vertices, instance_.edges);
  g_lbndComp->getLowerBound(&root, g_lowerBound, x_.data());
  queue_.pushBack(Subproblem(root));
}

bool MasterScheduler::dispatchPass() {
  if (queue_.empty() && idleCount_ == processCount_ - 1) {
    return true;
  }
  const int k = std::min(static_cast<int>(queue_.size()), idleCount_);
  for (int i = 0; i < k; ++i) {
    workingNode_ = queue_.takeBack();
    if (worthDispatching(workingNode_.upperBound, g_lowerBound)) {
      const int w = findFreeWorker();
      occupy(w);
      sendNode(w, g_lowerBound, describe(workingNode_));
    }
  }
  maxWorkers_ = std::max(maxWorkers_, activeCount_);
  return false;
}

MasterScheduler::Phase MasterScheduler::receivePhase() {
  while (true) {
    const ReplyHead head = receiveReplyHead();
    if (head.status == protocol::kStatusPruned) {
      ++prunedCount_;
      release(head.worker);
      return Phase::Dispatch;
    }
    if (head.status == protocol::kStatusBetterSet) {
      handleBetterSet(head.worker);
    } else if (head.status == protocol::kStatusBranched) {
      int branchVar = 0;
      workingNode_ = receiveBranchedNode(head.worker, branchVar);
      workingNode_.branchVar = branchVar;
      nodeCount_ += queue_.branch(workingNode_);
      release(head.worker);
      const bool moreReplies = replyHeadWaiting();
      if (timeChecks()) {
        return Phase::TimeLimit;
      }
      if (!moreReplies) {
        return Phase::Dispatch;
      }
    }
  }
}

void MasterScheduler::handleBetterSet(int worker) {
  const int value = receiveBetterSet(worker, receiveBuffer_);
  if (value > g_lowerBound) {
    g_lowerBound = value;
    x_ = receiveBuffer_;
  }
  sendIncumbentAnswer(worker, g_lowerBound);
}

Subproblem MasterScheduler::receiveBranchedNode(int worker, int& branchVar) {
  NodeDescription description;
  branchVar = receiveBranched(worker, description);
  return rebuild(description, instance_.edges);
}

bool MasterScheduler::timeChecks() {
  if (elapsed() > FIVE_MINUTES) {
    outputFile_after_start(argv_, 1, instance_.n, instance_.m, x_.data(), g_lowerBound,
                           queue_.bound(g_lowerBound));
    FIVE_MINUTES = kNever;
  }
  if (elapsed() > HOUR) {
    outputFile_after_start(argv_, 0, instance_.n, instance_.m, x_.data(), g_lowerBound,
                           queue_.bound(g_lowerBound));
    HOUR += kHourSeconds;
  }
  return elapsed() > kTimeLimitSeconds;
}

void MasterScheduler::optimalEnd() {
  const double totalTime = clock_() - startTime_;
  print_solution(instance_.n, x_.data(), g_lowerBound, nodeCount_, prunedCount_, totalTime,
                 maxWorkers_);
  outputFile(argv_, instance_.n, x_.data(), g_lowerBound, nodeCount_, prunedCount_, totalTime,
             maxWorkers_);
  for (int w = 1; w < processCount_; ++w) {
    sendStop(w);
  }
}

void MasterScheduler::timeLimitEnd() {
  drainAndStopWorkers();
  limitBound_ = queue_.bound(g_lowerBound);
  const int queued = static_cast<int>(queue_.size());
  print_solution_expired(instance_.n, x_.data(), g_lowerBound, nodeCount_, limitBound_, queued);
  outputFile_approx(argv_, instance_.n, x_.data(), g_lowerBound, limitBound_, queued);
}

// Design decision: a worker that is busy when the time runs out still sends
// its reply, and one in a better-set exchange waits for its incumbent answer.
// So the idle workers are stopped at once (in increasing rank order) and every
// busy one once its final reply is in: a better set is answered with the real
// incumbent, a pruned node counts as pruned, and a branched node goes back
// into the queue with its new bound, so that the reported bound and the
// number of queued nodes stay true.
void MasterScheduler::drainAndStopWorkers() {
  for (int w = 1; w < processCount_; ++w) {
    if (busy_[w] == 0) {
      sendStop(w);
    }
  }
  while (activeCount_ > 0) {
    const ReplyHead head = receiveReplyHead();
    if (head.status == protocol::kStatusBetterSet) {
      handleBetterSet(head.worker);
      continue;
    }
    if (head.status == protocol::kStatusPruned) {
      ++prunedCount_;
    } else if (head.status == protocol::kStatusBranched) {
      int branchVar = 0;
      queue_.pushBack(receiveBranchedNode(head.worker, branchVar));
    } else {
      continue;
    }
    release(head.worker);
    sendStop(head.worker);
  }
}

int MasterScheduler::findFreeWorker() const { return ::findFreeWorker(busy_, processCount_); }

void MasterScheduler::occupy(int worker) {
  busy_[worker] = 1;
  --idleCount_;
  ++activeCount_;
}

void MasterScheduler::release(int worker) {
  busy_[worker] = 0;
  ++idleCount_;
  --activeCount_;
}

double MasterScheduler::elapsed() const { return clock_() - timeOrigin_; }
