// The real solver started without mpiexec on graphs its combinatorial rules
// settle: answered in the launching process with the reports of a job, and
// every other graph, refusal and stop as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CodingGraph.h"
#include "SolverOutput.h"
#include "support/Fixtures.h"

namespace {

using solver::numberAfter;
using solver::readFile;

constexpr double kTimeoutSeconds = 120.0;

// The graph of a rudy file ("n m", then "u v w" per edge).
Graph rudyGraph(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  int m = 0;
  in >> n >> m;
  std::vector<Edge> edges;
  for (int i = 0; i < m; ++i) {
    Edge e{};
    double weight = 0.0;
    in >> e.vertex1 >> e.vertex2 >> weight;
    edges.push_back(e);
  }
  return fixtures::makeGraph(n, edges);
}

// The command of a run started without any launcher: the program itself.
runner::Result runAlone(const std::string& instance, const std::string& prefix,
                        const std::vector<std::string>& extra = {},
                        const std::vector<std::string>& environment = {}) {
  std::vector<std::string> command = {"env"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.insert(command.end(), {TARNWICK_PROGRAM, instance, prefix});
  command.insert(command.end(), extra.begin(), extra.end());
  return runner::run(command, kTimeoutSeconds);
}

// A report without what may differ between two runs that both prove the
// optimum: its times, the set itself (another optimum may be found), the
// node counts and the workers (a job counts its workers' nodes, the answer
// in the launching process its one settled root, without a worker).
std::string comparable(const std::string& report) {
  static const std::regex varying(
      "(total time|optimal solution|stable set|b&b nodes|B&B nodes|pruned by bound|max "
      "workers): [^\n]*\n");
  return std::regex_replace(report, varying, "$1: *\n");
}

// The keys of the result file whose values two optimal runs share.
const char* const kSharedKeys[] = {"status",
                                   "value",
                                   "best_bound",
                                   "n",
                                   "m",
                                   "instance",
                                   "version",
                                   "clique",
                                   "seed",
                                   "automorphism_group_order",
                                   "root_orbits",
                                   "bound_computations_failed",
                                   "solutions_near_optimal"};

std::set<std::string> keysOf(const std::map<std::string, std::string>& json) {
  std::set<std::string> keys;
  for (const auto& entry : json) keys.insert(entry.first);
  return keys;
}

std::string withPrefixNamed(std::string text, const std::string& prefix) {
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
    text.replace(at, prefix.size(), "PREFIX");
  }
  return text;
}

struct EasyCase {
  std::string name;
  std::string instance;
  Graph graph;
};

std::vector<EasyCase> easyCases() {
  const std::string data = TARNWICK_DATA_DIR;
  const Graph random40 = fixtures::randomGraph(40, 0.25, 7);
  return {{"petersen", data + "/petersen.dat", rudyGraph(data + "/petersen.dat")},
          {"c7", data + "/c7.dat", rudyGraph(data + "/c7.dat")},
          {"G_30_020_1", data + "/G_30_020_1.dat", rudyGraph(data + "/G_30_020_1.dat")},
          {"random 40", fixtures::writeRudyTempFile(random40), random40}};
}

// Settled in the launching process: the optimum, checked, with the same
// report files, console report and result keys as a job under mpiexec on the
// same graph, processes 1 and one node; the table and the result line on
// standard error; no process left.
TEST(InstantAnswer, EasyGraphsAreAnsweredWithTheReportsOfAJob) {
  for (const EasyCase& c : easyCases()) {
    SCOPED_TRACE(c.name);
    const int alpha = fixtures::stabilityNumber(c.graph);
    const std::string prefix = fixtures::freshOutputPrefix();
    const runner::Result alone = runAlone(c.instance, prefix, {"--seed", "1"});
    ASSERT_EQ(alone.exitStatus, 0) << alone.out << alone.err;
    EXPECT_TRUE(alone.leftBehind.empty());
    const std::string file = readFile(prefix + "_solve_opt.txt");
    EXPECT_EQ(numberAfter(file, "\nvalue: "), alpha) << file;
    const std::vector<int> set = solver::stableSetIn(file);
    EXPECT_EQ(static_cast<int>(set.size()), alpha) << file;
    EXPECT_TRUE(fixtures::isStableSetOf(c.graph, set)) << file;
    EXPECT_EQ(numberAfter(alone.out, "\nvalue: "), alpha) << alone.out;
    const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.at("processes"), "1");
    EXPECT_EQ(json.at("nodes"), "1");
    EXPECT_EQ(solver::numbersIn(json.at("stable_set")), set);
    EXPECT_TRUE(std::regex_search(
        alone.err,
        std::regex("\nresult: OPTIMAL  value " + std::to_string(alpha) + "  best bound " +
                   std::to_string(alpha) + "  nodes 1  seconds [0-9.]+\n$")))
        << alone.err;
    EXPECT_NE(alone.err.find("symmetry: group order "), std::string::npos) << alone.err;

    const solver::Run job = solver::solveFile(TARNWICK_PROGRAM, c.instance,
                                              fixtures::freshOutputPrefix(), 2, {"--seed", "1"});
    ASSERT_EQ(job.result.exitStatus, 0) << job.result.err;
    EXPECT_EQ(solver::filesBeside(prefix), solver::filesBeside(job.prefix));
    EXPECT_EQ(comparable(file), comparable(readFile(job.prefix + "_solve_opt.txt")));
    EXPECT_EQ(comparable(alone.out), comparable(job.result.out));
    const std::map<std::string, std::string> jobJson =
        solver::readJson(job.prefix + "_result.json");
    EXPECT_EQ(keysOf(json), keysOf(jobJson));
    for (const char* key : kSharedKeys) {
      EXPECT_EQ(json.at(key), jobJson.at(key)) << key;
    }
  }
}

// A graph the budget cannot settle, a budget too small for anything and the
// instant path switched off (by option and by variable) all start the job,
// which finishes as before.
TEST(InstantAnswer, WhatTheBudgetCannotSettleGoesToTheJob) {
  const Graph random40 = fixtures::randomGraph(40, 0.25, 7);
  const Graph coding = fixtures::makeGraph(128, codingEdges("1zc", 128));
  struct JobCase {
    std::string name;
    const Graph* graph;
    bool alphaKnown;
    std::vector<std::string> extra;
    std::vector<std::string> environment;
  };
  const std::vector<JobCase> cases = {
      {"1zc.128", &coding, false, {}, {}},
      {"a budget of a microsecond", &random40, true, {"--instant-seconds=0.000001"}, {}},
      {"--instant-seconds=0", &random40, true, {"--instant-seconds=0"}, {}},
      {"TARNWICK_INSTANT_SECONDS=0", &random40, true, {}, {"TARNWICK_INSTANT_SECONDS=0"}}};
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = fixtures::freshOutputPrefix();
    std::vector<std::string> extra = {"-n", "2", "--quiet"};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    const runner::Result run =
        runAlone(fixtures::writeRudyTempFile(*c.graph), prefix, extra, c.environment);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_TRUE(run.leftBehind.empty());
    const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.at("status"), "OPTIMAL");
    EXPECT_EQ(json.at("processes"), "2");
    const std::vector<int> set = solver::numbersIn(json.at("stable_set"));
    EXPECT_EQ(std::to_string(set.size()), json.at("value"));
    EXPECT_TRUE(fixtures::isStableSetOf(*c.graph, set));
    if (c.alphaKnown) {
      EXPECT_EQ(static_cast<int>(set.size()), fixtures::stabilityNumber(*c.graph));
    }
    EXPECT_EQ(solver::filesBeside(prefix), (std::set<std::string>{"run_solve_opt.txt"}));
  }
}

// Holds the lock of `prefix` as a run would, with a holder line.
class HeldLock {
 public:
  explicit HeldLock(const std::string& prefix)
      : fd_(open((prefix + ".lock").c_str(), O_RDWR | O_CREAT, 0644)) {
    const std::string holder = "4711 node07\n";
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = write(fd_, holder.data(), holder.size()) == static_cast<ssize_t>(holder.size());
    }
  }
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// Refusals said before any job, exactly as a job's master says them: the
// same exit status, standard output, files and refusal line.
TEST(InstantAnswer, RefusalsAreThoseOfAJob) {
  struct RefusalCase {
    std::string name;
    std::string instance;  // "PREFIX" is the run's prefix
    std::string suffix;    // of a file the prefix holds before the run
    bool locked;
  };
  const std::string petersen = fixtures::writeRudyTempFile(fixtures::petersen());
  const std::vector<RefusalCase> cases = {
      {"a defective instance", fixtures::writeTempFile("3 2\n1 2 1\n1 9 1\n"), "", false},
      {"an instance that cannot be opened", "/nonexistent/graph.dat", "", false},
      {"the instance among the output", "PREFIX_solve_opt.txt", "_solve_opt.txt", false},
      {"a locked prefix", petersen, "", true}};
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> seen[2];
    runner::Result results[2];
    for (int launched = 0; launched < 2; ++launched) {
      const std::string prefix = fixtures::freshOutputPrefix();
      std::string instance = c.instance;
      if (!c.suffix.empty()) {
        instance = prefix + c.suffix;
        std::ofstream(instance) << fixtures::rudyText(fixtures::petersen());
      }
      const HeldLock lock(c.locked ? prefix : "/nonexistent/none");
      ASSERT_EQ(lock.held(), c.locked);
      results[launched] =
          launched == 0
              ? runAlone(instance, prefix, {"--quiet"})
              : solver::solveFile(TARNWICK_PROGRAM, instance, prefix, 2, {"--quiet"}).result;
      const std::string directory = prefix.substr(0, prefix.rfind('/'));
      for (const std::string& name : solver::allFilesBeside(prefix)) {
        seen[launched][name] = readFile(directory + "/" + name);
      }
      // Each names its own prefix: the same text once that is left out.
      for (auto& entry : seen[launched]) {
        entry.second = withPrefixNamed(entry.second, prefix);
      }
      results[launched].out = withPrefixNamed(results[launched].out, prefix);
      results[launched].err = withPrefixNamed(results[launched].err, prefix);
    }
    EXPECT_EQ(results[0].exitStatus, 1) << results[0].err;
    EXPECT_EQ(results[1].exitStatus, 1) << results[1].err;
    EXPECT_EQ(results[0].out, results[1].out);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_FALSE(results[0].out.empty() && results[0].err.empty());
    // mpiexec adds its own note about the master's status after the line.
    EXPECT_EQ(results[1].err.rfind(results[0].err, 0), 0u) << results[0].err << results[1].err;
    EXPECT_TRUE(results[0].leftBehind.empty());
  }
}

// A stop while the launching process reads its instance or searches it ends
// as a job's stop at that point ends: no optimum, the status of the signal,
// the lock released and nothing left running.
TEST(InstantAnswer, ASignalDuringTheAttemptEndsTheRunInOrder) {
  const std::string directory = fixtures::freshOutputPrefix();
  const std::string fifo = directory + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const Graph hard = fixtures::makeGraph(256, codingEdges("1zc", 256));
  struct StopCase {
    std::string name;
    std::string instance;
    int signal;
    bool read;  // the instance was read before the stop
  };
  const std::vector<StopCase> cases = {
      {"SIGTERM while the instance is read", fifo, SIGTERM, false},
      {"SIGINT during the search", fixtures::writeRudyTempFile(hard), SIGINT, true}};
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = fixtures::freshOutputPrefix();
    runner::Job job(
        {TARNWICK_PROGRAM, c.instance, prefix, "--instant-seconds=60", "--bitset-vertices=400"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(job.running());
    kill(job.pid(), c.signal);
    const runner::Result result = job.finish(30);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 128 + c.signal) << result.err;
    EXPECT_TRUE(result.leftBehind.empty());
    EXPECT_EQ(result.out.find("OPTIMAL"), std::string::npos) << result.out;
    if (!c.read) {
      EXPECT_NE(result.err.find("tarnwick: stopped by signal " + std::to_string(c.signal) +
                                " before the instance was read; no result"),
                std::string::npos)
          << result.err;
      EXPECT_TRUE(solver::allFilesBeside(prefix).empty());
      continue;
    }
    EXPECT_EQ(solver::allFilesBeside(prefix),
              (std::set<std::string>{"run_result.json", "run_solve_interrupted.txt"}));
    const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.at("status"), "INTERRUPTED");
    EXPECT_TRUE(fixtures::isStableSetOf(hard, solver::numbersIn(json.at("stable_set"))));
    EXPECT_TRUE(std::regex_search(result.err, std::regex("(^|\n)result: INTERRUPTED  value ")))
        << result.err;
  }
}

}  // namespace
