// What the solver adds beside its reports: the progress table on standard
// error and the JSON result, checked against the reports and independently
// against the instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CodingGraph.h"
#include "SolverOutput.h"
#include "support/Fixtures.h"

namespace {

using solver::numberAfter;
using solver::readFile;

using Json = std::map<std::string, std::string>;

double jsonNumber(const Json& json, const std::string& key) {
  const auto entry = json.find(key);
  return entry == json.end() ? -1.0 : std::stod(entry->second);
}

// An instance path that needs every kind of JSON escape: quotes, a
// backslash, a tab and a character beyond ASCII.
std::string awkwardlyNamedCopyOf(const std::string& instance) {
  const std::filesystem::path directory = fixtures::freshTempPath("awkward");
  std::filesystem::create_directory(directory);
  const std::filesystem::path copy = directory / "say \"hi\" \\ tab\there \xc3\xa9.dat";
  std::filesystem::copy_file(instance, copy);
  return copy.string();
}

void expectNoTemporaryFilesBeside(const std::string& prefix) {
  for (const std::string& name : solver::allFilesBeside(prefix)) {
    EXPECT_EQ(name.find(".part"), std::string::npos) << name;
  }
}

TEST(ResultFiles, ProgressTableGoesToStandardErrorAlone) {
  // One worker and a scripted clock make the run repeatable to the byte.
  const Graph graph = fixtures::randomGraph(24, 0.2, 5);
  const int alpha = fixtures::stabilityNumber(graph);
  const std::string instance = fixtures::writeRudyTempFile(graph);
  const solver::Run run =
      solver::solveFile(TARNWICK_SCRIPTED_PROGRAM, instance, fixtures::freshOutputPrefix(), 2);
  const solver::Run quiet =
      solver::solveFile(TARNWICK_SCRIPTED_PROGRAM, instance, fixtures::freshOutputPrefix(), 2, {},
                        {"TARNWICK_PROGRESS=0"});
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
  ASSERT_EQ(quiet.result.exitStatus, 0) << quiet.result.err;
  EXPECT_EQ(run.result.out, quiet.result.out);
  // Without the table only its last line, which says what the run proved.
  const std::regex resultLine("result: OPTIMAL  value " + std::to_string(alpha) + "  best bound " +
                              std::to_string(alpha) + "  nodes [0-9]+  seconds [0-9.]+\n");
  EXPECT_TRUE(std::regex_match(quiet.result.err, resultLine)) << quiet.result.err;

  const std::string& err = run.result.err;
  EXPECT_TRUE(
      std::regex_search(err,
                        std::regex(" *-+ nodes -+ +-+ incumbent -+\n"
                                   " +time +created +pruned +open +busy +value +best bound +gap\n"),
                        std::regex_constants::match_continuous))
      << err;
  EXPECT_EQ(runner::occurrences(err, "result: "), 1) << err;
  EXPECT_NE(err.find("result: OPTIMAL  value " + std::to_string(alpha) + "  best bound " +
                     std::to_string(alpha) + "  nodes "),
            std::string::npos)
      << err;
  const std::vector<int> incumbents = solver::incumbentsInProgressTable(err);
  ASSERT_FALSE(incumbents.empty()) << err;
  EXPECT_EQ(incumbents.back(), alpha) << err;
}

TEST(ResultFiles, JsonMatchesTheReportsAndTheInstance) {
  const Graph graph = fixtures::randomGraph(28, 0.2, 13);
  const int alpha = fixtures::stabilityNumber(graph);
  const std::string instance = awkwardlyNamedCopyOf(fixtures::writeRudyTempFile(graph));
  const solver::Run run =
      solver::solveFile(TARNWICK_PROGRAM, instance, fixtures::freshOutputPrefix(), 3);
  ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;

  const Json json = solver::readJson(run.prefix + "_result.json");
  ASSERT_FALSE(json.empty()) << readFile(run.prefix + "_result.json");
  const std::string console = run.result.out;
  const std::string file = readFile(run.prefix + "_solve_opt.txt");
  EXPECT_EQ(json.at("status"), "OPTIMAL");
  EXPECT_EQ(jsonNumber(json, "value"), alpha);
  EXPECT_EQ(jsonNumber(json, "best_bound"), alpha);
  const std::vector<int> set = solver::numbersIn(json.at("stable_set"));
  EXPECT_EQ(set, solver::stableSetIn(file));
  EXPECT_EQ(static_cast<int>(set.size()), alpha);
  EXPECT_TRUE(fixtures::isStableSetOf(graph, set));
  EXPECT_EQ(jsonNumber(json, "nodes"), numberAfter(console, "b&b nodes: "));
  EXPECT_EQ(jsonNumber(json, "pruned"), numberAfter(console, "pruned by bound: "));
  EXPECT_EQ(jsonNumber(json, "max_workers"), numberAfter(console, "max workers: "));
  EXPECT_NEAR(jsonNumber(json, "wall_seconds"), numberAfter(console, "total time: "),
              1e-5 * numberAfter(console, "total time: "));
  EXPECT_EQ(jsonNumber(json, "processes"), 3);
  EXPECT_EQ(json.at("instance"), instance);
  EXPECT_EQ(jsonNumber(json, "n"), graph.numVertices);
  EXPECT_EQ(jsonNumber(json, "m"), graph.numEdges);
  EXPECT_EQ(json.at("version"), TARNWICK_EXPECTED_VERSION);
  EXPECT_GE(jsonNumber(json, "bound_computations_failed"), 0);
  EXPECT_GE(jsonNumber(json, "solutions_near_optimal"), 0);

  // Every branched node was evaluated; every evaluated node was sent, and
  // a sent node comes back branched or pruned.
  const double branched = (jsonNumber(json, "nodes") - 1) / 2;
  const double evaluated = jsonNumber(json, "profile.nodes_evaluated");
  EXPECT_EQ(jsonNumber(json, "profile.workers_reported"), 2);
  EXPECT_GE(evaluated, branched);
  EXPECT_LE(evaluated, branched + jsonNumber(json, "pruned"));
  EXPECT_GT(jsonNumber(json, "profile.upper_bound_seconds"), 0.0);
  EXPECT_GE(jsonNumber(json, "profile.lower_bound_seconds"), 0.0);
  EXPECT_NEAR(jsonNumber(json, "profile.nodes_per_second"),
              evaluated / jsonNumber(json, "wall_seconds"), 1e-6 * evaluated);
  EXPECT_GE(jsonNumber(json, "profile.mean_node_vertices"), 1.0);
  EXPECT_LE(jsonNumber(json, "profile.mean_node_vertices"), graph.numVertices);
  expectNoTemporaryFilesBeside(run.prefix);
}

// Workers that evaluate the child they keep at once, and the same runs with
// every child going through the master: the optimum, and counts that add up
// whoever evaluated a node. The trivial bounds of the scripted solver make
// trees of hundreds of nodes in a fraction of a second.
// The Petersen graph: its group has order 120 and one orbit on the
// vertices; the complement of the graph searched under --clique has the same.
Graph petersenGraph() {
  std::vector<Vertex> vertices;
  for (int v = 1; v <= 10; ++v) vertices.push_back({v, v});
  std::vector<Edge> edges;
  for (int i = 0; i < 5; ++i) {
    edges.push_back({i + 1, (i + 1) % 5 + 1});
    edges.push_back({i + 6, (i + 2) % 5 + 6});
    edges.push_back({i + 1, i + 6});
  }
  return Graph(vertices, edges);
}

struct SymmetryCase {
  std::string name;
  std::vector<std::string> extra;
  std::vector<std::string> environment;
  std::string order;   // as flattened from the file: the string, or null
  std::string orbits;  // the number, or null
  int summaryLines;    // "symmetry: ..." on standard error
};

TEST(ResultFiles, SymmetryOfTheInputGraphInTheJsonAndBesideTheTable) {
  const Graph graph = petersenGraph();
  const std::string summary = "symmetry: group order 120, 1 vertex orbit (";
  const std::vector<SymmetryCase> cases = {
      {"default", {}, {}, "120", "1", 1},
      {"switched off", {"--symmetry=0"}, {}, "null", "null", 0},
      {"off from the environment", {}, {"TARNWICK_SYMMETRY=0"}, "null", "null", 0},
      {"clique mode", {"--clique"}, {}, "120", "1", 1},
      {"quiet", {"--quiet"}, {}, "120", "1", 0},
  };
  for (const SymmetryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const solver::Run run = solver::solve(TARNWICK_PROGRAM, graph, 3, c.extra, c.environment);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
    const Json json = solver::readJson(run.prefix + "_result.json");
    ASSERT_FALSE(json.empty()) << readFile(run.prefix + "_result.json");
    EXPECT_EQ(json.at("automorphism_group_order"), c.order);
    EXPECT_EQ(json.at("root_orbits"), c.orbits);
    // The search is the same either way.
    EXPECT_EQ(jsonNumber(json, "value"), c.extra == std::vector<std::string>{"--clique"} ? 2 : 4);
    EXPECT_EQ(runner::occurrences(run.result.err, summary), c.summaryLines) << run.result.err;
    EXPECT_EQ(run.result.out.find("symmetry"), std::string::npos) << run.result.out;
  }
}

Graph graphOf(int n, std::vector<Edge> edges) {
  std::vector<Vertex> vertices;
  for (int v = 1; v <= n; ++v) vertices.push_back({v, v});
  return Graph(vertices, edges);
}

// Graphs whose groups are large (the Z-channel and single-deletion code
// graphs, copies of one graph), with their stability numbers from the
// literature or an independent search.
TEST(ResultFiles, OrbitalBranchingKeepsTheOptimumOfSymmetricGraphs) {
  std::vector<Edge> petersens;
  const Graph petersen = petersenGraph();
  for (int copy = 0; copy < 3; ++copy) {
    for (const Edge& e : petersen.edges) {
      petersens.push_back({e.vertex1 + 10 * copy, e.vertex2 + 10 * copy});
    }
  }
  struct Case {
    std::string name;
    Graph graph;
    int alpha;
    std::vector<std::string> choices;  // the orbit choices run with symmetry on
    bool alsoOff;                      // and a run with --symmetry=0
  };
  const std::vector<Case> cases = {
      {"1zc.128", graphOf(128, codingEdges("1zc", 128)), 18, {"mean", "largest", "vertex"}, false},
      {"1zc.64", graphOf(64, codingEdges("1zc", 64)), 12, {"mean"}, true},
      {"1dc.128", graphOf(128, codingEdges("1dc", 128)), 16, {"mean"}, true},
      {"three Petersen graphs", graphOf(30, petersens), 12, {"mean"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> settings;
    for (const std::string& choice : c.choices) settings.push_back({"--orbit-choice=" + choice});
    if (c.alsoOff) settings.push_back({"--symmetry=0"});
    for (const std::vector<std::string>& extra : settings) {
      SCOPED_TRACE(c.name + " " + extra.front());
      const solver::Run run = solver::solve(TARNWICK_PROGRAM, c.graph, 3, extra);
      ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
      const Json json = solver::readJson(run.prefix + "_result.json");
      ASSERT_FALSE(json.empty());
      EXPECT_EQ(json.at("status"), "OPTIMAL");
      EXPECT_EQ(jsonNumber(json, "value"), c.alpha);
      EXPECT_TRUE(fixtures::isStableSetOf(c.graph, solver::numbersIn(json.at("stable_set"))));
      const double orbital = jsonNumber(json, "profile.orbital_branchings");
      if (extra.front() == "--symmetry=0") {
        // Off, the result file is the one without symmetry.
        EXPECT_EQ(json.count("profile.orbital_branchings"), 0u);
      } else if (c.name == "1zc.128") {
        // Its tree is branched on orbits from the root on.
        EXPECT_GT(orbital, 0);
      }
    }
  }
}

TEST(ResultFiles, KeptChildrenKeepTheOptimumAndTheCountsConsistent) {
  const Graph graph = fixtures::randomGraph(30, 0.15, 7);
  const int alpha = fixtures::stabilityNumber(graph);
  const std::string instance = fixtures::writeRudyTempFile(graph);
  for (const int processes : {2, 4}) {
    for (const bool keep : {true, false}) {
      SCOPED_TRACE(std::to_string(processes) +
                   " processes, children kept: " + (keep ? "yes" : "no"));
      const solver::Run run = solver::solveFile(
          TARNWICK_SCRIPTED_PROGRAM, instance, fixtures::freshOutputPrefix(), processes, {},
          {keep ? "TARNWICK_LOCAL_CHILD=1" : "TARNWICK_LOCAL_CHILD=0"});
      ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
      const Json json = solver::readJson(run.prefix + "_result.json");
      ASSERT_FALSE(json.empty()) << readFile(run.prefix + "_result.json");
      EXPECT_EQ(numberAfter(run.result.out, "\nvalue: "), alpha);
      const std::vector<int> set = solver::stableSetIn(readFile(run.prefix + "_solve_opt.txt"));
      EXPECT_EQ(static_cast<int>(set.size()), alpha);
      EXPECT_TRUE(fixtures::isStableSetOf(graph, set));
      const double nodes = jsonNumber(json, "nodes");
      EXPECT_EQ(nodes, numberAfter(run.result.out, "b&b nodes: "));
      EXPECT_EQ(jsonNumber(json, "pruned"), numberAfter(run.result.out, "pruned by bound: "));
      EXPECT_EQ(static_cast<long long>(nodes) % 2, 1);
      const double branched = (nodes - 1) / 2;
      const double evaluated = jsonNumber(json, "profile.nodes_evaluated");
      EXPECT_GT(branched, 20);
      EXPECT_GE(evaluated, branched);
      EXPECT_LE(evaluated, branched + jsonNumber(json, "pruned"));
      const double kept = jsonNumber(json, "profile.children_kept_by_workers");
      if (keep) {
        EXPECT_GT(kept, 0);
        EXPECT_LE(kept, branched);
      } else {
        EXPECT_EQ(kept, 0);
      }
      for (const char* seconds : {"profile.worker_start_seconds", "profile.worker_wait_seconds",
                                  "profile.worker_tail_seconds", "profile.master_cpu_seconds"}) {
        EXPECT_GE(jsonNumber(json, seconds), 0.0) << seconds;
      }
    }
  }
}

TEST(ResultFiles, TimeLimitRunSaysSoInTheJsonAndTheSummary) {
  // The scripted clock passes the time limit on the eleventh branched reply.
  std::string script = "0";
  for (int i = 0; i < 10; ++i) {
    script += " 100";
  }
  const Graph graph = fixtures::randomGraph(26, 0.2, 7);
  const int alpha = fixtures::stabilityNumber(graph);
  const solver::Run run = solver::solve(TARNWICK_SCRIPTED_PROGRAM, graph, 5, {},
                                        {"TARNWICK_SCRIPTED_CLOCK=" + script + " 43201"});
  ASSERT_EQ(run.result.exitStatus, 2) << run.result.err;
  const Json json = solver::readJson(run.prefix + "_result.json");
  ASSERT_FALSE(json.empty()) << readFile(run.prefix + "_result.json");
  const std::string file = readFile(run.prefix + "_solve_app.txt");
  EXPECT_EQ(json.at("status"), "TIME_LIMIT");
  EXPECT_EQ(jsonNumber(json, "value"), numberAfter(file, "\nvalue: "));
  EXPECT_EQ(solver::numbersIn(json.at("stable_set")), solver::stableSetIn(file));
  EXPECT_GE(jsonNumber(json, "best_bound"), alpha);
  EXPECT_EQ(jsonNumber(json, "profile.workers_reported"), 4);
  EXPECT_NE(run.result.err.find("result: TIME_LIMIT  value " + json.at("value")), std::string::npos)
      << run.result.err;
}

// Runs that cannot write their files, each in a directory that holds the
// files of an earlier run under the same prefix (an OPTIMAL result of another
// instance among them): the run says why, ends with its status, and leaves
// none of the earlier files and no half-written one behind.
struct UnwritableCase {
  std::string name;
  std::string instance;    // contents; empty: a file that does not exist
  std::string prefixName;  // in the directory of the earlier run
  int fileSizeLimitKib;    // 0: none
  int exitStatus;
  std::string err;                   // a part of standard error
  std::string out;                   // a part of standard output
  std::set<std::string> filesAfter;  // in the directory, after the run
};

// What the earlier run left; a run under another prefix leaves them alone.
const std::set<std::string> kEarlierFiles = {"run_result.json", "run_solve_opt.txt",
                                             "run_solve_temp_3.txt"};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableFiles : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableFiles, SayWhyEndWithTheirStatusAndLeaveNoEarlierOrPartialFile) {
  const UnwritableCase& c = GetParam();
  const std::string earlier = fixtures::freshOutputPrefix();
  const std::string prefix = (std::filesystem::path(earlier).parent_path() / c.prefixName).string();
  for (const std::string& name : kEarlierFiles) {
    std::ofstream(std::filesystem::path(earlier).parent_path() / name)
        << "{\"status\": \"OPTIMAL\", \"value\": 99}\n";
  }
  const std::string instance =
      c.instance.empty() ? fixtures::freshTempPath("absent") : fixtures::writeTempFile(c.instance);
  // The limit holds for the ranks alone (mpiexec needs large files of its
  // own), and the ranks talk over TCP, whose set-up writes no file.
  std::vector<std::string> command = {"env", "TARNWICK_PROGRESS=0", "OMPI_MCA_btl=self,tcp"};
  const std::string limit = c.fileSizeLimitKib > 0
                                ? "ulimit -f " + std::to_string(c.fileSizeLimitKib) + "; "
                                : std::string();
  for (const std::string& word : runner::mpiexec(
           2, {"sh", "-c", limit + "exec \"$0\" \"$@\"", TARNWICK_PROGRAM, instance, prefix})) {
    command.push_back(word);
  }
  const runner::Result result = runner::run(command, 120.0);
  EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
  EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
  EXPECT_EQ(solver::allFilesBeside(earlier), c.filesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableFiles,
    testing::Values(
        // The stable set of 3000 vertices makes every file larger than 8 KiB.
        UnwritableCase{"WriteFailsAtTheFileSizeLimit",
                       "3000 0\n",
                       "run",
                       8,
                       3,
                       "run_result.json.part: File too large; the file is not written",
                       "value: 3000",
                       {}},
        UnwritableCase{"EarlierResultOfAnInstanceThatCannotBeRead",
                       "",
                       "run",
                       0,
                       1,
                       "",
                       "Problems reading input file (cannot open ",
                       {"run_error.txt"}},
        UnwritableCase{"MissingDirectory", "3 0\n", "absent/run", 0, 1,
                       "absent: No such file or directory", "", kEarlierFiles},
        UnwritableCase{"NameTooLongForTheTemporaryFiles", "3 0\n", std::string(229, 'a'), 0, 1,
                       "file names would be up to 256 bytes long", "", kEarlierFiles}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

}  // namespace
