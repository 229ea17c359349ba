// A run stopped by SIGTERM or SIGINT: the best stable set and bound on disk
// within two seconds, the job ended with the signal's status, and nothing of
// it left running; a bound that covers the nodes the workers hold; and a
// master that sleeps while it waits for them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SolverOutput.h"
#include "support/Fixtures.h"

namespace {

using solver::numberAfter;
using solver::readFile;

enum class Receiver {
  EveryRank,  // as a batch system delivers it to each task
  Launcher,   // as Ctrl-C reaches mpiexec alone (the ranks have groups of their own)
};

struct StopCase {
  std::string name;
  std::string program;
  Graph graph;
  int signal;
  Receiver receiver;
  // Seconds to let the search run after its first progress row.
  double runFor;
};

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// Waits until the table has a row and `runFor` seconds have passed since.
void waitUntilSearching(const runner::Job& job, double runFor) {
  while (solver::incumbentsInProgressTable(job.errSoFar()).empty() && job.secondsSoFar() < 60) {
    pause();
  }
  const double until = job.secondsSoFar() + runFor;
  while (job.secondsSoFar() < until) {
    pause();
  }
}

void deliver(const runner::Job& job, int signal, Receiver receiver) {
  if (receiver == Receiver::Launcher) {
    kill(job.pid(), signal);
    return;
  }
  const std::vector<pid_t> ranks = job.otherProcesses();
  ASSERT_EQ(ranks.size(), 3u);
  for (pid_t rank : ranks) {
    kill(rank, signal);
  }
}

// Seconds until both interrupted files are there, or -1 after ten seconds.
double secondsUntilFilesAppear(const runner::Job& job, const std::string& prefix) {
  const double from = job.secondsSoFar();
  while (job.secondsSoFar() < from + 10.0) {
    if (std::filesystem::exists(prefix + "_solve_interrupted.txt") &&
        std::filesystem::exists(prefix + "_result.json")) {
      return job.secondsSoFar() - from;
    }
    pause();
  }
  return -1.0;
}

TEST(StopSignal, InterruptedFilesHoldTheBestSetAndTheJobEndsWithTheSignal) {
  const std::vector<StopCase> cases = {
      {"SIGTERM to every rank while workers solve theta SDPs", TARNWICK_PROGRAM,
       fixtures::randomGraph(150, 0.2, 1), SIGTERM, Receiver::EveryRank, 1.5},
      {"SIGINT to every rank, trivial bounds", TARNWICK_SCRIPTED_PROGRAM,
       fixtures::randomGraph(70, 0.1, 1), SIGINT, Receiver::EveryRank, 1.0},
      {"SIGINT to mpiexec alone, trivial bounds", TARNWICK_SCRIPTED_PROGRAM,
       fixtures::randomGraph(70, 0.1, 1), SIGINT, Receiver::Launcher, 1.0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = fixtures::freshOutputPrefix();
    runner::Job job(
        solver::solveCommand(c.program, fixtures::writeRudyTempFile(c.graph), prefix, 3));
    waitUntilSearching(job, c.runFor);
    deliver(job, c.signal, c.receiver);
    const double appeared = secondsUntilFilesAppear(job, prefix);
    const runner::Result result = job.finish(60.0);
    ASSERT_FALSE(result.timedOut);
    EXPECT_GE(appeared, 0.0);
    EXPECT_LT(appeared, 2.0);
    if (c.receiver == Receiver::EveryRank) {
      EXPECT_EQ(result.exitStatus, 128 + c.signal) << result.err;
    } else {
      // A launcher that got the signal itself reports a status of its own.
      EXPECT_NE(result.exitStatus, 0) << result.err;
    }
    EXPECT_TRUE(result.leftBehind.empty()) << result.leftBehind.size() << " processes left";
    EXPECT_EQ(solver::filesBeside(prefix), (std::set<std::string>{"run_solve_interrupted.txt"}));

    const std::string file = readFile(prefix + "_solve_interrupted.txt");
    EXPECT_EQ(file.rfind("TEMPORARY SOLUTION\nvalue: ", 0), 0u) << file;
    const double value = numberAfter(file, "\nvalue: ");
    const std::vector<int> set = solver::stableSetIn(file);
    EXPECT_EQ(static_cast<double>(set.size()), value) << file;
    EXPECT_TRUE(fixtures::isStableSetOf(c.graph, set));
    const std::vector<int> incumbents = solver::incumbentsInProgressTable(result.err);
    ASSERT_FALSE(incumbents.empty()) << result.err;
    EXPECT_GE(value, incumbents.back()) << result.err;
    EXPECT_NE(result.err.find("result: INTERRUPTED  value " + std::to_string(set.size())),
              std::string::npos)
        << result.err;

    const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
    ASSERT_FALSE(json.empty()) << readFile(prefix + "_result.json");
    EXPECT_EQ(json.at("status"), "INTERRUPTED");
    EXPECT_EQ(std::stod(json.at("value")), value);
    EXPECT_EQ(solver::numbersIn(json.at("stable_set")), set);
    const double bound = numberAfter(file, "best upper bound: ");
    EXPECT_GE(bound, value);
    EXPECT_NEAR(std::stod(json.at("best_bound")), bound, 1e-5 * bound);
  }
}

// Every upper bound takes two seconds: the root goes to one worker, its two
// children to both (or the one that takes the branching vertex stays with
// the root's worker), and the signal comes while they hold every open node.
// The master's first-fit set on the star is its centre alone, far from the
// optimum, so only the nodes the workers hold keep the bound at alpha or
// above. Meanwhile the master waits, and sleeps while it does.
TEST(StopSignal, WhileWorkersHoldEveryOpenNodeTheBoundCoversAlphaAndTheMasterSleeps) {
  const int leaves = 7;
  std::vector<Edge> spokes;
  for (int leaf = 2; leaf <= leaves + 1; ++leaf) spokes.push_back({1, leaf});
  const Graph star = fixtures::makeGraph(leaves + 1, spokes);
  ASSERT_EQ(fixtures::stabilityNumber(star), leaves);

  for (const char* keep : {"TARNWICK_LOCAL_CHILD=0", "TARNWICK_LOCAL_CHILD=1"}) {
    SCOPED_TRACE(keep);
    const std::string prefix = fixtures::freshOutputPrefix();
    runner::Job job(solver::solveCommand(TARNWICK_SCRIPTED_PROGRAM,
                                         fixtures::writeRudyTempFile(star), prefix, 3, {},
                                         {"TARNWICK_SCRIPTED_BOUND_SECONDS=2", keep}));
    waitUntilSearching(job, 0.0);
    pid_t master = 0;
    for (pid_t rank : job.otherProcesses()) {
      if (runner::isRank(rank, 0)) master = rank;
    }
    ASSERT_NE(master, 0);
    const double waitFrom = job.secondsSoFar();
    const double processorFrom = runner::processorSeconds(master);
    waitUntilSearching(job, 2.7);
    const double processorUsed = runner::processorSeconds(master) - processorFrom;
    const double waited = job.secondsSoFar() - waitFrom;
    deliver(job, SIGTERM, Receiver::EveryRank);
    const runner::Result result = job.finish(60.0);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.err;

    // A few per cent of a core; a master that polled without sleeping would
    // take most of one even on a loaded machine.
    EXPECT_LT(processorUsed, 0.15 * waited) << processorUsed << " s of " << waited << " s";

    const std::string file = readFile(prefix + "_solve_interrupted.txt");
    EXPECT_GE(numberAfter(file, "best upper bound: "), leaves) << file;
    const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
    ASSERT_FALSE(json.empty()) << readFile(prefix + "_result.json");
    EXPECT_GE(std::stod(json.at("best_bound")), leaves);
    const std::vector<int> set = solver::stableSetIn(file);
    EXPECT_TRUE(fixtures::isStableSetOf(star, set));
    EXPECT_LE(static_cast<int>(set.size()), leaves);
  }
}

}  // namespace
