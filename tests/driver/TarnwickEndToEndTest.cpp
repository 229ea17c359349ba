// The real solver under mpiexec: results checked independently, reports byte
// for byte, the start-up refusals and every input error of the reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CodingGraph.h"
#include "SolverOutput.h"
#include "support/Fixtures.h"

namespace {

using solver::numberAfter;
using solver::readFile;

const std::string kSeparator(68, '=');

solver::Run solve(const Graph& graph, int processes, const std::vector<std::string>& extra = {},
                  const std::vector<std::string>& environment = {}) {
  return solver::solve(TARNWICK_PROGRAM, graph, processes, extra, environment);
}

const std::vector<std::string> kNodeRules = {"TARNWICK_REDUCE",        "TARNWICK_CLIQUE_COVER",
                                             "TARNWICK_COMPONENTS",    "TARNWICK_RAMP_UP",
                                             "TARNWICK_LOCAL_CHILD",   "TARNWICK_EARLY_SPLIT",
                                             "TARNWICK_IDLE_SPLIT",    "TARNWICK_LP_REDUCTION",
                                             "TARNWICK_BITSET_SEARCH", "TARNWICK_UNCONFINED"};

// A setting of the node rules: the empty name is all on, "all" all off,
// otherwise the one rule named is off.
std::vector<std::string> environmentOf(const std::string& off) {
  std::vector<std::string> environment;
  for (const std::string& rule : kNodeRules) {
    if (off == "all" || off == rule) {
      environment.push_back(rule + "=0");
    }
  }
  return environment;
}

std::string withoutTotalTime(const std::string& report) {
  return std::regex_replace(report, std::regex("total time: [^\n]*\n"), "total time: T\n");
}

const std::string kResultLine =
    "  value [0-9]+  best bound [0-9.]+  nodes [0-9]+  seconds [0-9.]+\n";

// Standard error of a quiet run that ended with `status` and exit status 0:
// its result line alone.
void expectOnlyResultLine(const std::string& err, const std::string& status) {
  EXPECT_TRUE(std::regex_match(err, std::regex("result: " + status + kResultLine))) << err;
}

// The same for another exit status, after which mpiexec adds its own note.
void expectResultLineWithoutTable(const std::string& err, const std::string& status) {
  EXPECT_EQ(runner::occurrences(err, "result: "), 1) << err;
  EXPECT_TRUE(std::regex_search(err, std::regex("(^|\n)result: " + status + kResultLine))) << err;
  EXPECT_EQ(err.find("incumbent"), std::string::npos) << err;
}

// The run ended normally with the optimum of `graph`, on the console and in
// the file, and the stable set in the file is one of that size.
void expectOptimal(const solver::Run& run, const Graph& graph, int alpha) {
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.out << run.result.err;
  EXPECT_EQ(numberAfter(run.result.out, "\nvalue: "), alpha) << run.result.out;
  const std::string file = readFile(run.prefix + "_solve_opt.txt");
  EXPECT_EQ(numberAfter(file, "\nvalue: "), alpha) << file;
  const std::vector<int> set = solver::stableSetIn(file);
  EXPECT_EQ(static_cast<int>(set.size()), alpha) << file;
  EXPECT_TRUE(fixtures::isStableSetOf(graph, set)) << file;
}

TEST(TarnwickEndToEnd, SolvesKnownGraphsWithTwoThreeAndFiveProcesses) {
  const int processCounts[] = {2, 3, 5};
  int next = 0;
  for (const fixtures::KnownGraph& known : fixtures::knownGraphs()) {
    const int processes = processCounts[next++ % 3];
    SCOPED_TRACE(known.name + " with " + std::to_string(processes) + " processes");
    const Graph graph = fixtures::makeGraph(known.numVertices, known.edges);
    expectOptimal(solve(graph, processes), graph, known.alpha);
  }
}

TEST(TarnwickEndToEnd, SolvesRandomGraphsCheckedByAnIndependentSearch) {
  struct RandomCase {
    int n;
    double p;
    std::uint32_t seed;
    int processes;
  };
  for (const RandomCase& c :
       {RandomCase{22, 0.25, 3, 2}, RandomCase{26, 0.2, 11, 3}, RandomCase{24, 0.35, 5, 5}}) {
    SCOPED_TRACE("G(" + std::to_string(c.n) + ", " + std::to_string(c.p) + ") seed " +
                 std::to_string(c.seed));
    const Graph graph = fixtures::randomGraph(c.n, c.p, c.seed);
    expectOptimal(solve(graph, c.processes), graph, fixtures::stabilityNumber(graph));
  }
}

// Either SDP engine, forced for the whole run, finds the same optimum; a
// name that is no engine ends the job before it starts, with one message.
TEST(TarnwickEndToEnd, BothSdpEnginesFindTheOptimumAndAnUnknownEngineIsRefused) {
  const std::vector<Graph> graphs = {fixtures::petersen(), fixtures::randomGraph(26, 0.2, 11),
                                     fixtures::randomGraph(40, 0.5, 2)};
  for (const char* engine : {"csdp", "first-order"}) {
    for (const Graph& graph : graphs) {
      SCOPED_TRACE(std::string(engine) + " on " + std::to_string(graph.numVertices) + " vertices");
      expectOptimal(solver::solve(TARNWICK_PROGRAM, graph, 3, {},
                                  {std::string("TARNWICK_SDP_ENGINE=") + engine}),
                    graph, fixtures::stabilityNumber(graph));
    }
  }
  const solver::Run refused =
      solver::solve(TARNWICK_PROGRAM, fixtures::cycle(5), 2, {}, {"TARNWICK_SDP_ENGINE=simplex"});
  EXPECT_EQ(refused.result.exitStatus, 1);
  EXPECT_EQ(
      runner::occurrences(refused.result.err,
                          "TARNWICK_SDP_ENGINE: 'simplex' is not one of auto, csdp, first-order"),
      1)
      << refused.result.err;
  EXPECT_EQ(refused.result.out, "");
  EXPECT_TRUE(solver::filesBeside(refused.prefix).empty());
}

// Children started from their parent's iterate, or each from the engine's
// own point, reach the same optimum; the option sets the same switch.
TEST(TarnwickEndToEnd, WarmStartsOnAndOffFindTheSameOptimum) {
  const std::vector<Graph> graphs = {fixtures::randomGraph(40, 0.5, 2),
                                     fixtures::randomGraph(45, 0.3, 4)};
  for (const Graph& graph : graphs) {
    const int alpha = fixtures::stabilityNumber(graph);
    for (const char* setting : {"0", "1"}) {
      SCOPED_TRACE(std::string("warm starts ") + setting + " on " +
                   std::to_string(graph.numVertices) + " vertices");
      expectOptimal(solver::solve(TARNWICK_PROGRAM, graph, 3, {},
                                  {"TARNWICK_SDP_ENGINE=first-order",
                                   std::string("TARNWICK_WARM_START=") + setting}),
                    graph, alpha);
    }
  }
  expectOptimal(solver::solve(TARNWICK_PROGRAM, graphs[0], 4, {"--warm-start=0"},
                              {"TARNWICK_SDP_ENGINE=first-order"}),
                graphs[0], fixtures::stabilityNumber(graphs[0]));
}

// theta' for every node (and the automatic choice) proves the same optimum
// as theta, on the first-order engine and on the automatic one; a value
// that is no bound is refused before the run.
TEST(TarnwickEndToEnd, ThetaPlusBoundsFindTheOptimum) {
  struct Case {
    Graph graph;
    int processes;
    std::vector<std::string> extra;
    std::vector<std::string> environment;
  };
  const std::vector<Case> cases = {
      {fixtures::petersen(), 2, {"--bound=theta-plus"}, {}},
      {fixtures::cycle(9), 3, {}, {"TARNWICK_BOUND=theta-plus", "TARNWICK_SDP_ENGINE=first-order"}},
      {fixtures::randomGraph(40, 0.5, 2),
       4,
       {"--bound", "theta-plus"},
       {"TARNWICK_SDP_ENGINE=first-order"}},
      {fixtures::randomGraph(45, 0.3, 4), 3, {"--bound=auto"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.graph.numVertices) + " vertices, " + std::to_string(c.processes) +
                 " processes");
    expectOptimal(solver::solve(TARNWICK_PROGRAM, c.graph, c.processes, c.extra, c.environment),
                  c.graph, fixtures::stabilityNumber(c.graph));
  }
  const solver::Run refused =
      solver::solve(TARNWICK_PROGRAM, fixtures::cycle(5), 2, {"--bound=theta-prime"});
  EXPECT_EQ(refused.result.exitStatus, 1);
  EXPECT_NE(refused.result.err.find("theta-prime"), std::string::npos) << refused.result.err;
  EXPECT_TRUE(solver::filesBeside(refused.prefix).empty());
}

TEST(TarnwickEndToEnd, ReportsAreExactOnATinyGraph) {
  // C4: both of its maximal stable sets, {1, 3} and {2, 4}, are maximum, so the
  // first stable set has the optimal size whatever the seeded rounding draws
  // (with a graph that also has smaller maximal sets the run would sometimes
  // branch); theta is 2, so the root goes to a worker once and comes back
  // pruned. Which of the two sets is reported depends on the draw.
  const Graph graph = fixtures::makeGraph(4, {{1, 2}, {2, 3}, {3, 4}, {1, 4}});
  // The node rules off: the root must reach a worker as the reports say.
  const solver::Run run = solve(graph, 3, {}, environmentOf("all"));
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
  const bool oddSet = run.result.out.find("(1, 0, 1, 0)") != std::string::npos;
  const std::string vector = oddSet ? "(1, 0, 1, 0)" : "(0, 1, 0, 1)";
  const std::string members = oddSet ? "(1, 3)" : "(2, 4)";
  EXPECT_EQ(withoutTotalTime(run.result.out),
            kSeparator + "\nSOLUTION: \noptimal solution: " + vector +
                "\nvalue: 2\nb&b nodes: 1\npruned by bound: 1\ntotal time: T\nmax workers: 1\n" +
                kSeparator + "\n");
  EXPECT_EQ(withoutTotalTime(readFile(run.prefix + "_solve_opt.txt")),
            kSeparator + "\nOPTIMAL SOLUTION FOUND.\nvalue: 2\nstable set: " + members + "\n" +
                kSeparator +
                "\nADDITIONAL INFORMATION\nB&B nodes: 1\npruned by bound: 1\ntotal time: T\n"
                "max workers: 1\n" +
                kSeparator + "\n");
}

TEST(TarnwickEndToEnd, RootReachedByTheFirstStableSetIsDroppedAtOnce) {
  // The first stable set of an edgeless graph is all of it, which is the
  // root's bound: no node is sent. Extra arguments change nothing, and a
  // prefix with a directory part writes into that directory.
  const Graph graph = fixtures::edgeless(5);
  const std::string instance = fixtures::writeRudyTempFile(graph);
  const std::string directory = fixtures::freshOutputPrefix() + "_dir";
  std::filesystem::create_directories(directory + "/nested");
  const solver::Run plain =
      solver::solveFile(TARNWICK_PROGRAM, instance, directory + "/nested/plain", 2);
  const solver::Run extra =
      solver::solveFile(TARNWICK_PROGRAM, instance, directory + "/nested/extra", 2, {"one", "two"});
  const std::string expected = kSeparator +
                               "\nSOLUTION: \noptimal solution: (1, 1, 1, 1, 1)\nvalue: 5\n"
                               "b&b nodes: 1\npruned by bound: 0\ntotal time: T\n"
                               "max workers: 0\n" +
                               kSeparator + "\n";
  for (const solver::Run* run : {&plain, &extra}) {
    ASSERT_EQ(run->result.exitStatus, 0) << run->result.err;
    EXPECT_EQ(withoutTotalTime(run->result.out), expected);
  }
  EXPECT_EQ(solver::filesBeside(plain.prefix),
            (std::set<std::string>{"plain_solve_opt.txt", "extra_solve_opt.txt"}));
  EXPECT_EQ(withoutTotalTime(readFile(plain.prefix + "_solve_opt.txt")),
            withoutTotalTime(readFile(extra.prefix + "_solve_opt.txt")));
}

struct InputErrorCase {
  std::string contents;
  std::string message;
};

// Every defect of the file, an endpoint out of range as much as the others,
// gives its message and the line that names the file, on the console and in
// the error file.
TEST(TarnwickEndToEnd, InputErrorsEndTheWholeJobWithTheReadersMessageOnce) {
  const std::string reading = "Problems reading input file ";
  const std::vector<InputErrorCase> cases = {
      {"x 1\n", reading + "(n)"},
      {"-2 1\n", reading + "(number of vertices has to be positive)"},
      {"4 y\n", reading + "(m)"},
      {"3 -1\n", reading + "(number of edges has to be positive)"},
      {"4 2\n1 2 1\n", reading + "(edges)"},
      {"4 1\n0 2 1\n", reading + "(edge 1: vertex1 has to be between 1 and 4)"},
      {"6 2\n1 2 1\n5 9 1\n", reading + "(edge 2: vertex2 has to be between 1 and 6)"},
  };
  for (const InputErrorCase& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string prefix = fixtures::freshOutputPrefix();
    const std::string instance = fixtures::writeTempFile(c.contents);
    const solver::Run run = solver::solveFile(TARNWICK_PROGRAM, instance, prefix, 3);
    const std::string said = c.message + "\nInput file: " + instance + "\n";
    EXPECT_EQ(run.result.exitStatus, 1);
    EXPECT_LT(run.result.seconds, 10.0);
    EXPECT_EQ(run.result.out, said);
    EXPECT_EQ(readFile(prefix + "_error.txt"), said);
  }
}

struct InputReadingCase {
  std::string name;
  std::string contents;
  std::vector<std::string> extra;
  int exitStatus;
  std::string saying;  // the start of standard output (exit status 1) or a warning
  int value;           // with exit status 0
};

// Files whose format or numbers are easily mistaken: each run reads the
// graph meant, or refuses the file and says how to name its format, and
// says on standard error what it read differently from what a reader may
// expect. The report lines stay as they are.
TEST(TarnwickEndToEnd, InputsThatAreEasilyMistakenAreReadAsMeantOrRefused) {
  const std::string weightedMetisPath = "4 3 1\n2 1\n1 1 3 1\n2 1 4 1\n3 1\n";
  const std::string headerlessEdgeList = "9 2\n1 3\n4 5\n6 7\n8 9\n";
  const std::string refused = "Problems reading input file (line ";
  const std::vector<InputReadingCase> cases = {
      {"METIS without a comment", weightedMetisPath, {}, 1, refused + "1: not laid out as rudy", 0},
      {"METIS named", weightedMetisPath, {"--format", "metis"}, 0, "", 2},
      {"METIS named as rudy", weightedMetisPath, {"--format", "rudy"}, 0, "1 loop", 3},
      {"edge list without a comment", headerlessEdgeList, {}, 1, refused + "2: not laid out", 0},
      {"edge list named", headerlessEdgeList, {"--format", "edgelist"}, 0, "", 5},
      {"octal endpoints",
       "11 2\n010 011 1\n8 9 1\n",
       {},
       0,
       "line 2: a number of an edge record with a leading 0 is octal",
       10},
      {"0-based edge list",
       "0 1\n1 2\n",
       {"--format", "edgelist"},
       0,
       "the edge list numbers its vertices from 0; vertices are numbered from 1 in the output: "
       "vertex v of the file is v + 1",
       2},
      {"loop", "3 2\n1 1 1\n2 3 1\n", {}, 0, "1 loop (edges from a vertex to itself) ignored", 2},
      {"DIMACS vertex weights",
       "p edge 3 1\nn 3 10\nn 1 1\ne 1 2\n",
       {},
       0,
       "2 vertex weights (\"n\" lines) ignored",
       2},
  };
  for (const InputReadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = fixtures::freshOutputPrefix();
    const std::string instance = fixtures::writeTempFile(c.contents);
    const solver::Run run = solver::solveFile(TARNWICK_PROGRAM, instance, prefix, 2, c.extra);
    ASSERT_EQ(run.result.exitStatus, c.exitStatus) << run.result.out << run.result.err;
    if (c.exitStatus == 1) {
      EXPECT_EQ(run.result.out.rfind(c.saying, 0), 0u) << run.result.out;
      EXPECT_NE(run.result.out.find(
                    "--format edgelist or --format metis)\nInput file: " + instance + "\n"),
                std::string::npos)
          << run.result.out;
      EXPECT_EQ(readFile(prefix + "_error.txt"), run.result.out);
      continue;
    }
    EXPECT_EQ(numberAfter(run.result.out, "\nvalue: "), c.value) << run.result.out;
    EXPECT_EQ(run.result.out.find("warning"), std::string::npos) << run.result.out;
    if (c.saying.empty()) {
      EXPECT_EQ(run.result.err.find("warning"), std::string::npos) << run.result.err;
    } else {
      EXPECT_EQ(runner::occurrences(run.result.err, c.saying), 1) << run.result.err;
      EXPECT_EQ(
          runner::occurrences(run.result.err, "tarnwick: warning: " + instance + ": " + c.saying),
          1)
          << run.result.err;
    }
  }
}

TEST(TarnwickEndToEnd, MissingArgumentsAndASingleProcessAreRefused) {
  const runner::Result usage = runner::run(runner::mpiexec(3, {TARNWICK_PROGRAM, "only-one"}), 30);
  EXPECT_EQ(usage.exitStatus, 1);
  EXPECT_EQ(runner::occurrences(usage.err, "usage: tarnwick <instance file> <output prefix>"), 1)
      << usage.err;
  EXPECT_EQ(usage.out, "");

  // Under a launcher -n cannot add processes, and the refusal says so when
  // it was given.
  const Graph graph = fixtures::cycle(5);
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"-n", "3"}}) {
    SCOPED_TRACE(extra.empty() ? "without -n" : "with -n 3");
    const solver::Run alone = solve(graph, 1, extra);
    EXPECT_EQ(alone.result.exitStatus, 1);
    EXPECT_EQ(runner::occurrences(alone.result.err, "tarnwick needs at least two processes"), 1)
        << alone.result.err;
    EXPECT_EQ(runner::occurrences(alone.result.err,
                                  "tarnwick: -n 3 is ignored under an MPI launcher, which started "
                                  "this job with one process"),
              extra.empty() ? 0 : 1)
        << alone.result.err;
    EXPECT_EQ(alone.result.out, "");
    EXPECT_TRUE(solver::filesBeside(alone.prefix).empty());
  }
}

// The same graph in DIMACS, with a comment, the edges in reverse order and
// a weight word on each edge line.
std::string dimacsText(const Graph& graph) {
  std::string text = "c the same graph as a rudy file\np edge " +
                     std::to_string(graph.numVertices) + " " + std::to_string(graph.numEdges) +
                     "\n";
  for (auto e = graph.edges.rbegin(); e != graph.edges.rend(); ++e) {
    text += "e " + std::to_string(e->vertex2) + " " + std::to_string(e->vertex1) + " 1\n";
  }
  return text;
}

TEST(TarnwickEndToEnd, DimacsAndRudyFilesOfOneGraphGiveTheSameOptimum) {
  const Graph graph = fixtures::randomGraph(24, 0.3, 17);
  const int alpha = fixtures::stabilityNumber(graph);
  expectOptimal(solve(graph, 3), graph, alpha);
  expectOptimal(solver::solveFile(TARNWICK_PROGRAM, fixtures::writeTempFile(dimacsText(graph)),
                                  fixtures::freshOutputPrefix(), 3),
                graph, alpha);

  const std::string prefix = fixtures::freshOutputPrefix();
  const std::string instance = fixtures::writeTempFile("p edge 4 2\ne 1 2\nx 3 4\ne 2 3\n");
  const std::string message =
      "Problems reading input file (line 3: unknown line type)\nInput file: " + instance;
  const solver::Run defect = solver::solveFile(TARNWICK_PROGRAM, instance, prefix, 3);
  EXPECT_EQ(defect.result.exitStatus, 1);
  EXPECT_EQ(defect.result.out, message + "\n");
  EXPECT_EQ(readFile(prefix + "_error.txt"), message + "\n");
  EXPECT_EQ(solver::allFilesBeside(prefix), (std::set<std::string>{"run_error.txt"}));
}

struct CommandLineCase {
  std::vector<std::string> arguments;
  int exitStatus;
  std::string outStart;
  bool wholeOut;      // outStart is all of standard output
  int usageMessages;  // on both streams together
};

TEST(TarnwickEndToEnd, HelpVersionAndBadOptionsAnswerOnceAndEveryRankEnds) {
  const std::string usage = "usage: tarnwick <instance file> <output prefix>";
  const std::vector<CommandLineCase> cases = {
      {{"--version"}, 0, std::string("tarnwick ") + TARNWICK_EXPECTED_VERSION + "\n", true, 0},
      {{"--help"}, 0, usage + "\n", false, 1},
      {{"g.dat", "-h"}, 0, usage + "\n", false, 1},
      {{"--verbose"}, 1, "", true, 1},
      {{"--time-limit", "10", "g.dat"}, 1, "", true, 1},
      {{"--time-limit", "ten", "g.dat", "out"}, 1, "", true, 1},
      {{"g.dat", "out", "--node-limit"}, 1, "", true, 1},
  };
  const std::string directory = fixtures::freshTempPath("options");
  std::filesystem::create_directories(directory);
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::vector<std::string> program = {TARNWICK_PROGRAM};
    program.insert(program.end(), c.arguments.begin(), c.arguments.end());
    const runner::Result result = runner::run(runner::mpiexec(3, program), 30, directory);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    EXPECT_EQ(result.out.rfind(c.outStart, 0), 0u) << result.out;
    if (c.wholeOut) {
      EXPECT_EQ(result.out, c.outStart);
    }
    EXPECT_EQ(runner::occurrences(result.out + result.err, usage), c.usageMessages);
    EXPECT_TRUE(result.leftBehind.empty());
  }
  // No option was taken for an instance or a prefix.
  EXPECT_TRUE(std::filesystem::is_empty(directory));
}

// The node rules off, so that the root of five disjoint 5-cycles (theta
// 5 sqrt(5) = 11.2, alpha 10) is branched and the limits are checked.
const std::vector<std::string> kRulesOff = {
    "--reduce=0",       "--components",      "0",
    "--clique-cover=0", "--ramp-up=0",       "--early-split=0",
    "--lp-reduction=0", "--bitset-search=0", "--unconfined=0"};

Graph fiveDisjointFiveCycles() {
  std::vector<Edge> edges;
  for (int copy = 0; copy < 5; ++copy) {
    for (const Edge& e : fixtures::cycleEdges(5)) {
      edges.push_back({e.vertex1 + 5 * copy, e.vertex2 + 5 * copy});
    }
  }
  return fixtures::makeGraph(25, edges);
}

// Each limit heads its reports with its own line, and the status says that
// a limit ended the search; a quiet run still prints its result line.
TEST(TarnwickEndToEnd, TimeAndNodeLimitsEndTheRunWithTheirReportsAndStatusTwo) {
  const Graph graph = fiveDisjointFiveCycles();
  const std::string instance = fixtures::writeRudyTempFile(graph);
  struct LimitCase {
    std::vector<std::string> limit;
    std::string status;
    std::string header;
  };
  for (const LimitCase& c :
       {LimitCase{{"--time-limit", "0.001"}, "TIME_LIMIT", "Time limit 0.001 exceeded."},
        LimitCase{{"--node-limit=2"}, "NODE_LIMIT", "Node limit 2 reached."}}) {
    SCOPED_TRACE(c.status);
    const std::string prefix = fixtures::freshOutputPrefix();
    std::vector<std::string> program = {TARNWICK_PROGRAM};
    program.insert(program.end(), c.limit.begin(), c.limit.end());
    program.push_back(instance);
    program.insert(program.end(), kRulesOff.begin(), kRulesOff.end());
    program.push_back(prefix);
    program.push_back("--quiet");
    const runner::Result result = runner::run(runner::mpiexec(3, program), 60);
    ASSERT_EQ(result.exitStatus, 2) << result.out << result.err;
    EXPECT_EQ(result.out.find("Time limit 43200"), std::string::npos) << result.out;
    EXPECT_EQ(runner::occurrences(result.out, "\n" + c.header + "\nAPPROXIMATE SOLUTION\n"), 1)
        << result.out;
    EXPECT_EQ(solver::filesBeside(prefix), (std::set<std::string>{"run_solve_app.txt"}));
    const std::string file = readFile(prefix + "_solve_app.txt");
    EXPECT_NE(file.find(c.header + "\nAPPROXIMATE SOLUTION\n"), std::string::npos) << file;
    const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.at("status"), c.status);
    EXPECT_GE(std::stod(json.at("best_bound")), 10.0);
    expectResultLineWithoutTable(result.err, c.status);
  }
}

TEST(TarnwickEndToEnd, CliqueOptionReportsAMaximumCliqueInTheFileNumbers) {
  // K4 on 2, 3, 5, 6 with a path 1 - 2, 6 - 4 - 1 around it: clique number 4,
  // stability number 2.
  const std::string instance = fixtures::writeTempFile(
      "c a clique instance\np edge 6 9\ne 2 3\ne 2 5\ne 2 6\ne 3 5\ne 3 6\ne 5 6\ne 1 2\n"
      "e 4 6\ne 1 4\n");
  const solver::Run run = solver::solveFile(
      TARNWICK_PROGRAM, instance, fixtures::freshOutputPrefix(), 2, {"--clique", "--quiet"});
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.out << run.result.err;
  EXPECT_EQ(numberAfter(run.result.out, "\nvalue: "), 4);
  EXPECT_EQ(solver::stableSetIn(readFile(run.prefix + "_solve_opt.txt")),
            (std::vector<int>{2, 3, 5, 6}));
  expectOnlyResultLine(run.result.err, "OPTIMAL");
  const std::map<std::string, std::string> json = solver::readJson(run.prefix + "_result.json");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.at("clique"), "true");
  EXPECT_EQ(json.at("m"), "6");  // the complement's 15 - 9 edges
  EXPECT_EQ(json.at("seed"), "null");
}

// Two disjoint 67-cycles (alpha 33 each): no safe reduction applies to a cycle and
// each is too large for the exact search of small components, so the root
// is bounded one component at a time.
Graph twoCycles() {
  std::vector<Edge> edges = fixtures::cycleEdges(67);
  for (const Edge& e : fixtures::cycleEdges(67)) {
    edges.push_back({e.vertex1 + 67, e.vertex2 + 67});
  }
  return fixtures::makeGraph(134, edges);
}

class NodeRuleSettings : public ::testing::TestWithParam<std::string> {};

TEST_P(NodeRuleSettings, GiveTheSameOptimum) {
  const std::vector<std::string> environment = environmentOf(GetParam());
  expectOptimal(solver::solve(TARNWICK_PROGRAM, fixtures::petersen(), 3, {}, environment),
                fixtures::petersen(), 4);
  const Graph random = fixtures::randomGraph(30, 0.15, 4);
  expectOptimal(solver::solve(TARNWICK_PROGRAM, random, 4, {}, environment), random,
                fixtures::stabilityNumber(random));
  const Graph split = twoCycles();
  // One worker: the root is not split early, so it reaches a worker whole.
  // The bitset search would settle the 134 vertices, or each cycle, before
  // any bound, and the unconfined rule, which opens each cycle into paths,
  // before any search; here neither touches a node (a cycle is larger than
  // the search takes), so that the components are bounded one by one.
  std::vector<std::string> noSearch = environment;
  noSearch.push_back("TARNWICK_BITSET_VERTICES=66");
  noSearch.push_back("TARNWICK_UNCONFINED=0");
  const solver::Run run = solver::solve(TARNWICK_PROGRAM, split, 2, {}, noSearch);
  expectOptimal(run, split, 66);
  const std::map<std::string, std::string> json = solver::readJson(run.prefix + "_result.json");
  const auto count = [&json](const std::string& key) { return std::stod(json.at(key)); };
  // Without the rules every evaluated node costs one upper-bound
  // computation; with components on, the root costs one per cycle.
  if (GetParam() == "all") {
    EXPECT_EQ(count("profile.upper_bound_computations"), count("profile.nodes_evaluated"));
    EXPECT_EQ(count("profile.pruned_by_clique_cover"), 0);
  } else if (GetParam() != "TARNWICK_COMPONENTS") {
    EXPECT_GT(count("profile.upper_bound_computations"), count("profile.nodes_evaluated"));
  }
}

// The master splits queued nodes without a bound while more workers are idle
// than nodes are queued, which the root's two children meet at once with
// four workers, and the optimum of the five 5-cycles stays. With one worker none is ever idle
// beside a queued node, and the switch off keeps the search without it. The
// other rules and orbital branching are off, so that the root is bounded and
// branched whole, on one vertex.
TEST(TarnwickEndToEnd, IdleWorkersGetSplitNodesAndTheOptimumStays) {
  const Graph graph = fiveDisjointFiveCycles();
  struct SplitCase {
    int processes;
    const char* setting;
    bool splits;
  };
  for (const SplitCase c :
       {SplitCase{5, "TARNWICK_IDLE_SPLIT=1", true}, SplitCase{2, "TARNWICK_IDLE_SPLIT=1", false},
        SplitCase{5, "TARNWICK_IDLE_SPLIT=0", false}}) {
    SCOPED_TRACE(std::to_string(c.processes) + " processes, " + c.setting);
    std::vector<std::string> environment = environmentOf("all");
    environment.push_back(c.setting);
    environment.push_back("TARNWICK_SYMMETRY=0");
    const solver::Run run = solver::solve(TARNWICK_PROGRAM, graph, c.processes, {}, environment);
    expectOptimal(run, graph, 10);
    const std::map<std::string, std::string> json = solver::readJson(run.prefix + "_result.json");
    const int splits = std::stoi(json.at("profile.nodes_split_for_idle_workers"));
    EXPECT_EQ(splits > 0, c.splits) << splits;
  }
}

// The 7-cube (bipartite: the LP reduction decides all of it) and the
// conflict graph of 7-bit words under two deletions (2dc.128, dense: the
// bitset search settles its nodes), both larger than the small components
// the exact search takes, with their known stability numbers (64; 5, from
// Sloane's table), with the two rules on, each off and both off.
TEST(TarnwickEndToEnd, TheLpReductionAndTheBitsetSearchOnAndOffFindTheOptimum) {
  std::vector<Edge> cube;
  for (int u = 0; u < 128; ++u) {
    for (int k = 0; k < 7; ++k) {
      if (u < (u ^ (1 << k))) cube.push_back({u + 1, (u ^ (1 << k)) + 1});
    }
  }
  struct KnownCase {
    const char* name;
    Graph graph;
    int alpha;
  };
  const std::vector<KnownCase> graphs = {
      {"7-cube", fixtures::makeGraph(128, cube), 64},
      {"2dc.128", fixtures::makeGraph(128, codingEdges("2dc", 128)), 5}};
  const std::vector<std::vector<std::string>> settings = {
      {},
      {"TARNWICK_LP_REDUCTION=0"},
      {"TARNWICK_BITSET_SEARCH=0"},
      {"TARNWICK_LP_REDUCTION=0", "TARNWICK_BITSET_SEARCH=0"}};
  for (const KnownCase& known : graphs) {
    for (const std::vector<std::string>& environment : settings) {
      SCOPED_TRACE(std::string(known.name) + " with " +
                   (environment.empty() ? std::string("both on") : environment.back()) +
                   (environment.size() == 2 ? " and the LP reduction off" : ""));
      const solver::Run run =
          solver::solve(TARNWICK_PROGRAM, known.graph, 3, {"--quiet"}, environment);
      expectOptimal(run, known.graph, known.alpha);
      expectOnlyResultLine(run.result.err, "OPTIMAL");
      // The profile counts what the rules did: the cube, bipartite, is
      // decided by the LP reduction alone, wherever its pieces went.
      const std::map<std::string, std::string> json = solver::readJson(run.prefix + "_result.json");
      if (std::string(known.name) == "7-cube" && environment.empty()) {
        EXPECT_GT(std::stod(json.at("profile.lp_reduction_vertices")), 0);
      }
      if (environment.size() == 2) {
        EXPECT_EQ(json.at("profile.lp_reduction_vertices"), "0");
        EXPECT_EQ(json.at("profile.bitset_searches_settled"), "0");
      }
    }
  }
}

// Each setting named for what it switches off.
std::string settingName(const ::testing::TestParamInfo<std::string>& info) {
  static const std::map<std::string, std::string> names = {
      {"", "AllOn"},
      {"TARNWICK_REDUCE", "ReduceOff"},
      {"TARNWICK_CLIQUE_COVER", "CliqueCoverOff"},
      {"TARNWICK_COMPONENTS", "ComponentsOff"},
      {"TARNWICK_RAMP_UP", "RampUpOff"},
      {"TARNWICK_LOCAL_CHILD", "LocalChildOff"},
      {"TARNWICK_EARLY_SPLIT", "EarlySplitOff"},
      {"TARNWICK_IDLE_SPLIT", "IdleSplitOff"},
      {"TARNWICK_LP_REDUCTION", "LpReductionOff"},
      {"TARNWICK_BITSET_SEARCH", "BitsetSearchOff"},
      {"TARNWICK_UNCONFINED", "UnconfinedOff"},
      {"all", "AllOff"}};
  return names.at(info.param);
}

INSTANTIATE_TEST_SUITE_P(AllOnEachOffAllOff, NodeRuleSettings,
                         ::testing::Values("", "TARNWICK_REDUCE", "TARNWICK_CLIQUE_COVER",
                                           "TARNWICK_COMPONENTS", "TARNWICK_RAMP_UP",
                                           "TARNWICK_LOCAL_CHILD", "TARNWICK_EARLY_SPLIT",
                                           "TARNWICK_IDLE_SPLIT", "TARNWICK_LP_REDUCTION",
                                           "TARNWICK_BITSET_SEARCH", "TARNWICK_UNCONFINED", "all"),
                         settingName);

}  // namespace

namespace {

TEST(TarnwickEndToEnd, StartedWithoutMpiexecItStartsTheJobItself) {
  const Graph graph = fixtures::randomGraph(24, 0.3, 17);
  const int alpha = fixtures::stabilityNumber(graph);
  const std::string instance = fixtures::writeRudyTempFile(graph);
  struct StartCase {
    std::vector<std::string> command;
    int processes;
    bool warnsOfCrowdedCores;
  };
  // The count of -n, and by default one process per core of the affinity
  // mask, but never fewer than two. A Slurm allocation without srun (a batch
  // script has SLURM_PROCID) is no launcher. More than four processes a core
  // start with a warning.
  const std::string crowded =
      "tarnwick: warning: 5 processes on 1 usable core (more than 4 a core)";
  for (const StartCase& c :
       {StartCase{{TARNWICK_PROGRAM, instance, "PREFIX", "-n", "3"}, 3, false},
        StartCase{{"taskset", "-c", "0", TARNWICK_PROGRAM, instance, "PREFIX"}, 2, false},
        StartCase{{"taskset", "-c", "0", TARNWICK_PROGRAM, instance, "PREFIX", "-n", "5"}, 5, true},
        StartCase{{"env", "SLURM_PROCID=0", "SLURM_NTASKS=4", TARNWICK_PROGRAM, instance, "PREFIX",
                   "-n", "3"},
                  3,
                  false}}) {
    SCOPED_TRACE(c.command.front() + " " + c.command[1] + ", " + std::to_string(c.processes));
    const std::string prefix = fixtures::freshOutputPrefix();
    std::vector<std::string> command = c.command;
    std::replace(command.begin(), command.end(), std::string("PREFIX"), prefix);
    // The graph is one the launching process would answer by itself.
    command.push_back("--instant-seconds=0");
    const solver::Run run{runner::run(command, 60), prefix};
    expectOptimal(run, graph, alpha);
    const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.at("processes"), std::to_string(c.processes));
    EXPECT_EQ(runner::occurrences(run.result.err, crowded), c.warnsOfCrowdedCores ? 1 : 0)
        << run.result.err;
    EXPECT_TRUE(run.result.leftBehind.empty());
  }
}

}  // namespace

namespace {

TEST(TarnwickEndToEnd, AHeaderlessEdgeListIsRefusedOrReadAsTheFormatNamed) {
  // As rudy: 7 vertices and the one edge 1 2 (its weight is the 2 of line
  // 3), so alpha 6; as an edge list the path 7 - 1 - 2 - 3 - 4 and the
  // isolated 5 and 6, alpha 5. Told from the content, neither: the file is
  // not laid out as rudy.
  const std::string instance = fixtures::writeTempFile("7 1\n1 2\n2 3\n3 4\n");
  const solver::Run told =
      solver::solveFile(TARNWICK_PROGRAM, instance, fixtures::freshOutputPrefix(), 2, {"--quiet"});
  EXPECT_EQ(told.result.exitStatus, 1);
  EXPECT_EQ(told.result.out.rfind("Problems reading input file (line 2: not laid out as rudy", 0),
            0u)
      << told.result.out;
  const solver::Run rudy =
      solver::solveFile(TARNWICK_PROGRAM, instance, fixtures::freshOutputPrefix(), 2,
                        {"--quiet", "--format", "rudy"});
  ASSERT_EQ(rudy.result.exitStatus, 0) << rudy.result.err;
  EXPECT_EQ(numberAfter(rudy.result.out, "\nvalue: "), 6);
  EXPECT_EQ(runner::occurrences(rudy.result.err, "tarnwick: warning: " + instance +
                                                     ": the content from line 3 on follows"),
            1)
      << rudy.result.err;
  const solver::Run list =
      solver::solveFile(TARNWICK_PROGRAM, instance, fixtures::freshOutputPrefix(), 2,
                        {"--quiet", "--format", "edgelist"});
  ASSERT_EQ(list.result.exitStatus, 0) << list.result.err;
  EXPECT_EQ(numberAfter(list.result.out, "\nvalue: "), 5);
  expectOnlyResultLine(list.result.err, "OPTIMAL");
}

}  // namespace

namespace {

// "n m" and the edges of a rudy file.
std::string rudyOf(int n, const std::vector<Edge>& edges) {
  std::string text = std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
  for (const Edge& e : edges) {
    text += std::to_string(e.vertex1) + " " + std::to_string(e.vertex2) + " 1\n";
  }
  return text;
}

// The memory check estimates the bound of what the node rules leave: large
// sparse graphs that they settle run (a bound of the whole graph would need
// far more than any machine has), and a graph with a piece no rule touches is
// refused for that piece.
TEST(TarnwickEndToEnd, TheMemoryCheckEstimatesWhatTheNodeRulesLeave) {
  std::vector<Edge> matching;
  for (int v = 1; v < 10000; v += 2) matching.push_back({v, v + 1});
  // A cycle of 99,999 vertices, then a matching on 10,000 more: odd, so that
  // the LP reduction too leaves the cycle whole.
  std::vector<Edge> cycleAndMatching = fixtures::cycleEdges(99999);
  for (int v = 100000; v < 109999; v += 2) cycleAndMatching.push_back({v, v + 1});
  struct MemoryCase {
    std::string name;
    std::string instance;
    int exitStatus;
    int value;            // of an optimal end
    std::string refusal;  // of a refused one
  };
  const std::vector<MemoryCase> cases = {
      {"a perfect matching on 10,000 vertices", rudyOf(10000, matching), 0, 5000, ""},
      {"1,000,000 vertices and one edge", "1000000 1\n1 2 1\n", 0, 999999, ""},
      {"a cycle beside a matching", rudyOf(109999, cycleAndMatching), 1, 0,
       "tarnwick: a run on this instance (109999 vertices, 104999 edges) needs about "},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const solver::Run run =
        solver::solveFile(TARNWICK_PROGRAM, fixtures::writeTempFile(c.instance),
                          fixtures::freshOutputPrefix(), 3, {"--quiet", "--local-search=0"});
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitStatus, c.exitStatus) << run.result.err;
    if (c.exitStatus == 0) {
      EXPECT_EQ(numberAfter(run.result.out, "\nvalue: "), c.value) << run.result.err;
      expectOnlyResultLine(run.result.err, "OPTIMAL");
    } else {
      EXPECT_EQ(runner::occurrences(run.result.err, c.refusal), 1) << run.result.err;
      EXPECT_EQ(runner::occurrences(run.result.err,
                                    " for a bound of the largest piece the node rules leave, "
                                    "99999 vertices and 99999 edges), but each process"),
                1)
          << run.result.err;
      EXPECT_TRUE(solver::allFilesBeside(run.prefix).empty());
    }
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

std::string hostName() {
  char host[256] = {};
  return gethostname(host, sizeof(host) - 1) == 0 ? std::string(host) : std::string();
}

// An instance that is one of the files of its own prefix, by name or as a
// hard link under another name: the run is refused before it removes
// anything, and the instance stays as it was.
TEST(TarnwickEndToEnd, AnInstanceAmongTheFilesOfItsPrefixIsKeptAndTheRunRefused) {
  const std::string graph = fixtures::rudyText(fixtures::petersen());
  struct InstanceCase {
    std::string outputSuffix;  // the file of the prefix that holds the instance
    bool hardLink;             // the instance is given by another name of that file
  };
  for (const InstanceCase& c :
       {InstanceCase{"_solve_opt.txt", false}, InstanceCase{"_error.txt", false},
        InstanceCase{"_result.json", true}}) {
    SCOPED_TRACE(c.outputSuffix);
    const std::string prefix = fixtures::freshOutputPrefix();
    const std::string output = prefix + c.outputSuffix;
    std::ofstream(output) << graph;
    std::string instance = output;
    if (c.hardLink) {
      instance = fixtures::freshTempPath("graph");
      fs::create_hard_link(output, instance);
    }
    const solver::Run run = solver::solveFile(TARNWICK_PROGRAM, instance, prefix, 2, {"--quiet"});
    EXPECT_EQ(run.result.exitStatus, 1) << run.result.err;
    EXPECT_NE(run.result.err.find("tarnwick: the instance " + instance + " is "), std::string::npos)
        << run.result.err;
    EXPECT_NE(run.result.err.find("one of the files a run under the output prefix " + prefix +
                                  " removes or writes; give another prefix"),
              std::string::npos)
        << run.result.err;
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(readFile(output), graph);
    EXPECT_EQ(solver::allFilesBeside(prefix), (std::set<std::string>{"run" + c.outputSuffix}));
  }
}

// A run holds its prefix's lock from before it reads the instance (here a
// FIFO that no one writes yet) to its end. A second run on the prefix, of
// either program, is refused with the holder named and touches nothing; the
// first then ends with its own files, and a lock file that no process holds
// any more blocks no later run.
TEST(TarnwickEndToEnd, ASecondRunOnALockedPrefixIsRefusedAndTheFirstKeepsItsFiles) {
  const std::string prefix = fixtures::freshOutputPrefix();
  const std::string lock = prefix + ".lock";
  const std::string fifo = fixtures::freshTempPath("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  runner::Job first(solver::solveCommand(TARNWICK_PROGRAM, fifo, prefix, 2, {"--quiet"}));
  while (readFile(lock).empty() && first.running() && first.secondsSoFar() < 60) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string holder = readFile(lock);
  if (holder.empty()) {
    FAIL() << "no lock taken: " << first.finish(1.0).err;
  }
  const pid_t master = std::stoi(holder);
  EXPECT_TRUE(runner::isRank(master, 0)) << holder;
  EXPECT_EQ(holder, std::to_string(master) + " " + hostName() + "\n");

  const Graph other = fixtures::cycle(7);
  const std::string otherInstance = fixtures::writeRudyTempFile(other);
  for (const char* program : {TARNWICK_PROGRAM, TARNWICK_PILOT}) {
    SCOPED_TRACE(program);
    const solver::Run second = solver::solveFile(program, otherInstance, prefix, 2);
    EXPECT_EQ(second.result.exitStatus, 1) << second.result.err;
    EXPECT_NE(second.result.err.find("cannot lock the output prefix " + prefix +
                                     ": another run writes its files there: " + lock +
                                     " is held by process " + std::to_string(master) + " on " +
                                     hostName()),
              std::string::npos)
        << second.result.err;
    EXPECT_EQ(solver::allFilesBeside(prefix), (std::set<std::string>{"run.lock"}));
    EXPECT_EQ(readFile(lock), holder);
  }

  // Without blocking: a first run that is gone has no reader on the FIFO.
  const std::string contents = fixtures::rudyText(fixtures::petersen());
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(writer, 0) << "the first run no longer reads its instance";
  if (writer >= 0) {
    EXPECT_EQ(write(writer, contents.data(), contents.size()),
              static_cast<ssize_t>(contents.size()));
    close(writer);
  }
  const solver::Run firstRun{first.finish(120), prefix};
  expectOptimal(firstRun, fixtures::petersen(), 4);
  EXPECT_EQ(solver::allFilesBeside(prefix),
            (std::set<std::string>{"run_result.json", "run_solve_opt.txt"}));
  const std::map<std::string, std::string> json = solver::readJson(prefix + "_result.json");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.at("value"), "4");
  EXPECT_EQ(json.at("instance"), fifo);

  std::ofstream(lock) << "999999 a-host-long-gone\n";
  expectOptimal(solver::solveFile(TARNWICK_PROGRAM, otherInstance, prefix, 2, {"--quiet"}), other,
                3);
  EXPECT_FALSE(fs::exists(lock));
}

}  // namespace
