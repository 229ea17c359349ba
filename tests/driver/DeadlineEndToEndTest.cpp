// A time limit holds inside a long bound: both programs end soon after it,
// with a proven bound, even when a single solve would take far longer (one
// theta solve of the Z-channel graph on 512 words takes tens of seconds).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "CodingGraph.h"
#include "SolverOutput.h"
#include "run/ExitStatus.h"
#include "support/Fixtures.h"

namespace {

TEST(DeadlineEndToEnd, BothProgramsEndSoonAfterTheLimitWhileABoundIsComputed) {
  const Graph graph = fixtures::makeGraph(512, codingEdges("1zc", 512));
  constexpr double kLimit = 1.0;
  for (const char* program : {TARNWICK_PROGRAM, TARNWICK_PILOT}) {
    SCOPED_TRACE(program);
    const auto start = std::chrono::steady_clock::now();
    const solver::Run run =
        solver::solve(program, graph, 2, {"--time-limit=1", "--local-search=0"});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(run.result.timedOut);
    // The status says that the limit ended the search.
    EXPECT_EQ(run.result.exitStatus, kExitLimitReached) << run.result.err;
    const std::map<std::string, std::string> json = solver::readJson(run.prefix + "_result.json");
    EXPECT_EQ(json.at("status"), "TIME_LIMIT");
    EXPECT_GE(std::stod(json.at("wall_seconds")), kLimit);
    EXPECT_LT(std::stod(json.at("wall_seconds")), kLimit + 4.0);
    EXPECT_LT(seconds, kLimit + 8.0);
    // A solve the deadline stops is no failed computation.
    EXPECT_EQ(json.at("bound_computations_failed"), "0");
    EXPECT_EQ(run.result.err.find("Problem "), std::string::npos) << run.result.err;
    // What the run proves stays true: alpha is 62.
    EXPECT_LE(std::stoi(json.at("value")), 62);
    EXPECT_GE(std::stod(json.at("best_bound")), 62.0);
  }
}

}  // namespace
