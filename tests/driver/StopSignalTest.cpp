// A run stopped by SIGTERM or SIGINT: the best stable set and bound on disk
// within two seconds, the job ended with the signal's status, and nothing of
// it left running.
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

}  // namespace
