// The solver under mpiexec when its conic solves fail or come back
// near-optimal (the fault-injected variant of the program), and with many
// more processes than cores: the optimum stays right and the run ends.
#include <gtest/gtest.h>
#include <sched.h>

#include <regex>
#include <string>
#include <vector>

#include "SolverOutput.h"
#include "support/Fixtures.h"

namespace {

using solver::numberAfter;

constexpr double kTimeoutSeconds = 120.0;

// Standard output holds the report and nothing else.
const std::regex kReportOnly(
    "={68}\nSOLUTION: \noptimal solution: \\([01, ]*\\)\nvalue: \\d+\nb&b nodes: \\d+\n"
    "pruned by bound: \\d+\ntotal time: [^\n]+\nmax workers: \\d+\n={68}\n");

// The run ended with the optimum of `graph`, checked by an independent search.
void expectOptimal(const solver::Run& run, const Graph& graph) {
  ASSERT_FALSE(run.result.timedOut) << run.result.err;
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.out << run.result.err;
  EXPECT_TRUE(std::regex_match(run.result.out, kReportOnly)) << run.result.out;
  const int alpha = fixtures::stabilityNumber(graph);
  EXPECT_EQ(numberAfter(run.result.out, "\nvalue: "), alpha) << run.result.out;
  const std::vector<int> set = solver::stableSetIn(solver::readFile(run.prefix + "_solve_opt.txt"));
  EXPECT_EQ(static_cast<int>(set.size()), alpha);
  EXPECT_TRUE(fixtures::isStableSetOf(graph, set));
}

double resultFigure(const solver::Run& run, const std::string& key) {
  return numberAfter(solver::readFile(run.prefix + "_result.json"), "\"" + key + "\": ");
}

struct FaultCase {
  std::string name;
  Graph graph;
  int processes;
  double failures;
  double nearOptimal;
};

TEST(InjectedFaults, OptimumStaysRightAndFailuresAreReportedOnStandardError) {
  const std::vector<FaultCase> cases = {
      {"a fifth of the solves fail", fixtures::randomGraph(16, 0.3, 4), 3, 0.2, 0.0},
      {"every solve fails", fixtures::randomGraph(14, 0.3, 5), 3, 1.0, 0.0},
      {"every solve fails, one worker", fixtures::petersen(), 2, 1.0, 0.0},
      {"half the solves are near-optimal", fixtures::randomGraph(20, 0.25, 6), 3, 0.0, 0.5},
      {"failures and near-optimal solves mixed", fixtures::randomGraph(18, 0.25, 8), 4, 0.2, 0.3},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const solver::Run run =
        solver::solve(TARNWICK_FAULTS_PROGRAM, c.graph, c.processes, {},
                      {"TARNWICK_INJECT_FAILURES=" + std::to_string(c.failures),
                       "TARNWICK_INJECT_NEAR_OPTIMAL=" + std::to_string(c.nearOptimal),
                       "TARNWICK_INJECT_SEED=11"});
    expectOptimal(run, c.graph);
    const int failureLines = runner::occurrences(run.result.err, "Problem computing upper bound\n");
    // A failed theta solve is counted by the bound and again by its node.
    EXPECT_EQ(resultFigure(run, "bound_computations_failed"), 2 * failureLines);
    // Every worker draws the same seeded sequence, one number per solve, and
    // only its first solve is certain to happen on every run (how many nodes
    // each worker gets depends on timing). With seed 11 the first draw is
    // 0.068: a failure whenever failures are injected, near-optimal when only
    // near-optimal solves are. So the presence of near-optimal solves is
    // asserted only where that first draw decides it.
    EXPECT_EQ(failureLines > 0, c.failures > 0.0) << run.result.err;
    if (c.failures == 0.0) {
      EXPECT_EQ(resultFigure(run, "solutions_near_optimal") > 0, c.nearOptimal > 0.0);
    }
    if (c.failures == 1.0) {
      // No bound was ever computed, so no node may be pruned by one.
      EXPECT_EQ(numberAfter(run.result.out, "pruned by bound: "), 0);
    }
  }
}

// A false set from the start-up search or from a worker's lower bound is
// turned away and holds back nothing: the optimum is still found and
// reported as a stable set, with a line on standard error for each false set
// turned away.
TEST(FalseStableSets, AreRejectedAndTheOptimumIsStillFound) {
  const Graph graph = fixtures::randomGraph(14, 0.3, 3);
  for (int processes : {2, 3}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const solver::Run run = solver::solve(TARNWICK_FALSE_SETS_PROGRAM, graph, processes);
    expectOptimal(run, graph);
    EXPECT_EQ(runner::occurrences(run.result.err, "Rejected the start-up stable set"), 1)
        << run.result.err;
    // Worker 1 gets the root and with it its false set while nothing better
    // is known, and turns it away itself; the others may meet theirs only
    // once a larger set is known.
    EXPECT_GE(runner::occurrences(run.result.err, "Rejected a lower-bound set"), 1)
        << run.result.err;
  }
}

// The first two processors this test may run on, as taskset names them.
std::string twoProcessors() {
  cpu_set_t cpus;
  std::string list;
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) {
    return "0,1";
  }
  for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu) {
    if (CPU_ISSET(cpu, &cpus)) {
      list += (found++ == 0 ? "" : ",") + std::to_string(cpu);
    }
  }
  return list;
}

TEST(Oversubscribed, EightProcessesOnTwoProcessorsSolveAndEnd) {
  // Every waiting process sleeps between probes, so the two processors go
  // to the workers that compute.
  const Graph graph = fixtures::randomGraph(30, 0.25, 9);
  const std::string prefix = fixtures::freshOutputPrefix();
  const runner::Result result =
      runner::run({"taskset", "-c", twoProcessors(), "mpiexec", "--oversubscribe", "-n", "8",
                   TARNWICK_PROGRAM, fixtures::writeRudyTempFile(graph), prefix},
                  kTimeoutSeconds);
  expectOptimal({result, prefix}, graph);
}

}  // namespace
