// The master's periodic files and its time limit, driven by a scripted clock
// (see ScriptedClockMain.cpp) that moves on with each branched reply the
// master receives.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SolverOutput.h"
#include "support/Fixtures.h"

namespace {

using solver::filesBeside;
using solver::numberAfter;

// The reading `r` for each of the next `replies` branched replies.
std::string repliesAt(double r, int replies) {
  std::string script;
  for (int i = 0; i < replies; ++i) {
    script += " " + std::to_string(r);
  }
  return script;
}

solver::Run runScripted(const Graph& graph, int processes, const std::string& script) {
  return solver::solve(TARNWICK_SCRIPTED_PROGRAM, graph, processes, {},
                       {"TARNWICK_SCRIPTED_CLOCK=" + script});
}

struct ScheduleCase {
  std::string name;
  std::string script;
  std::set<std::string> files;
};

TEST(TimeChecks, PeriodicFilesFollowTheClock) {
  const std::vector<ScheduleCase> cases = {
      {"nothing before five minutes", "0 200", {"run_solve_opt.txt"}},
      {"start information and hourly files at 3601 and 7201 s",
       "0 200 3601 3700 7201",
       {"run_solve_opt.txt", "run_start_info.txt", "run_solve_temp_1.txt", "run_solve_temp_2.txt"}},
  };
  const Graph graph = fixtures::path(12);
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const solver::Run run = runScripted(graph, 3, c.script);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
    EXPECT_EQ(filesBeside(run.prefix), c.files);
    EXPECT_EQ(numberAfter(run.result.out, "\nvalue: "), 6) << run.result.out;
  }
}

TEST(TimeChecks, TimeLimitStopsEveryWorkerAndReportsTrueBounds) {
  // A tree that keeps four workers busy; the clock passes the limit on the
  // eleventh branched reply, when most of them still hold a node.
  const Graph graph = fixtures::randomGraph(26, 0.2, 7);
  const int alpha = fixtures::stabilityNumber(graph);
  const solver::Run run = runScripted(graph, 5, "0" + repliesAt(100, 10) + " 43201");
  ASSERT_FALSE(run.result.timedOut);
  // A limit proves no optimum.
  ASSERT_EQ(run.result.exitStatus, 2) << run.result.err;
  EXPECT_EQ(
      filesBeside(run.prefix),
      (std::set<std::string>{"run_start_info.txt", "run_solve_temp_1.txt", "run_solve_app.txt"}));

  const std::string& console = run.result.out;
  const std::string file = solver::readFile(run.prefix + "_solve_app.txt");
  EXPECT_EQ(runner::occurrences(console, "Time limit 43200 exceeded.\nAPPROXIMATE SOLUTION\n"), 1);
  const double value = numberAfter(file, "\nvalue: ");
  const double bound = numberAfter(file, "best upper bound: ");
  const double queued = numberAfter(file, "left subproblems in queue: ");
  EXPECT_EQ(numberAfter(console, "\nvalue: "), value);
  EXPECT_EQ(numberAfter(console, "best upper bound: "), bound);
  EXPECT_EQ(numberAfter(console, "left subproblems in queue: "), queued);
  EXPECT_GT(queued, 0);
  // Every open node is back in the queue, so the bound covers the optimum.
  EXPECT_GE(bound, alpha);
  EXPECT_LE(value, alpha);
  const std::vector<int> set = solver::stableSetIn(file);
  EXPECT_EQ(static_cast<double>(set.size()), value);
  std::vector<int> local(set.begin(), set.end());
  EXPECT_TRUE(fixtures::isStableSetOf(graph, local));
}

}  // namespace
