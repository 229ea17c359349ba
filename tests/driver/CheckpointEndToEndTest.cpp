// Checkpoints under mpiexec: a job killed outright or stopped by SIGTERM goes
// on from its checkpoint to the optimum an uninterrupted run proves; a
// checkpoint that is damaged, cut short, of another graph or clique mode, or
// of a newer format is refused; and a checkpoint that cannot be written does
// not stop the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SolverOutput.h"
#include "driver/Checkpoint.h"
#include "support/Fixtures.h"

namespace {

using solver::readFile;
using solver::readJson;

constexpr int kProcesses = 3;

// A graph whose search takes some seconds with two workers, so that a
// checkpoint is written while nodes are open (the job that is cut runs
// without the bitset search, the LP reduction and the unconfined rule, which settle it in about a
// second; the resumed run goes on with every rule, as each open node stands
// on its own).
const Graph& searchGraph() {
  static const Graph graph = fixtures::randomGraph(150, 0.2, 1);
  return graph;
}

const std::string& searchInstance() {
  static const std::string path = fixtures::writeRudyTempFile(searchGraph());
  return path;
}

// The optimum of an uninterrupted run, against which every resumed one is held.
int referenceValue() {
  static const int value = [] {
    const solver::Run run = solver::solveFile(TARNWICK_PROGRAM, searchInstance(),
                                              fixtures::freshOutputPrefix(), kProcesses);
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.err;
    return std::stoi(readJson(run.prefix + "_result.json")["value"]);
  }();
  return value;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

Checkpoint readBack(const std::string& path) {
  const CheckpointReading reading = readCheckpointFile(path);
  EXPECT_TRUE(reading.checkpoint) << reading.problem;
  return reading.checkpoint.value_or(Checkpoint());
}

// The resumed run's result holds the reference optimum, a stable set of the
// graph of that size, and what it took over.
void expectResumedToTheOptimum(const std::string& checkpoint, const std::string& instance) {
  const Checkpoint written = readBack(checkpoint);
  const std::string prefix = fixtures::freshOutputPrefix();
  const solver::Run resumed =
      solver::solveFile(TARNWICK_PROGRAM, instance, prefix, kProcesses, {"--resume", checkpoint});
  ASSERT_EQ(resumed.result.exitStatus, 0) << resumed.result.err;
  auto json = readJson(prefix + "_result.json");
  EXPECT_EQ(json["status"], "OPTIMAL");
  EXPECT_EQ(std::stoi(json["value"]), referenceValue());
  EXPECT_GE(std::stoi(json["value"]), static_cast<int>(written.incumbent.size()));
  std::vector<int> set;
  for (const int v : solver::numbersIn(json["stable_set"])) set.push_back(v);
  EXPECT_EQ(static_cast<int>(set.size()), referenceValue());
  EXPECT_TRUE(fixtures::isStableSetOf(searchGraph(), set));
  EXPECT_EQ(std::stoll(json["resumed_open_nodes"]),
            static_cast<long long>(written.openNodes.size()));
  EXPECT_GT(std::stoll(json["resumed_open_nodes"]), 0);
  EXPECT_DOUBLE_EQ(std::stod(json["resumed_from_seconds"]), written.elapsedSeconds);
  EXPECT_GE(std::stod(json["wall_seconds"]), written.elapsedSeconds);
  EXPECT_GE(std::stoll(json["nodes"]), written.nodesCreated);
}

enum class End { KillEverything, TermToEveryRank };

struct EndCase {
  std::string name;
  End end;
  // The checkpoint interval: short for the kill, which leaves the last
  // periodic checkpoint; long for SIGTERM, so that the file on disk can only
  // be the one written at the signal.
  std::string interval;
};

TEST(CheckpointEndToEnd, AJobThatEndsMidRunGoesOnFromItsCheckpointToTheOptimum) {
  const std::vector<EndCase> cases = {
      {"kill -9 of mpiexec and every rank", End::KillEverything, "0.5"},
      {"SIGTERM to every rank", End::TermToEveryRank, "300"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    referenceValue();
    const std::string checkpoint = fixtures::freshTempPath("run.ckpt");
    runner::Job job(solver::solveCommand(
        TARNWICK_PROGRAM, searchInstance(), fixtures::freshOutputPrefix(), kProcesses,
        {"--checkpoint", checkpoint, "--checkpoint-interval", c.interval, "--bitset-search=0",
         "--lp-reduction=0", "--unconfined=0"}));
    // Some progress rows into the search: past the root and its split.
    while (solver::incumbentsInProgressTable(job.errSoFar()).empty() && job.secondsSoFar() < 60) {
      pause();
    }
    const double until = job.secondsSoFar() + 1.5;
    while (job.secondsSoFar() < until ||
           (c.end == End::KillEverything && !std::filesystem::exists(checkpoint))) {
      ASSERT_TRUE(job.running()) << "the search ended before it could be cut";
      pause();
    }
    const std::vector<pid_t> ranks = job.otherProcesses();
    ASSERT_EQ(ranks.size(), static_cast<std::size_t>(kProcesses));
    if (c.end == End::KillEverything) {
      kill(job.pid(), SIGKILL);
    }
    for (const pid_t rank : ranks) {
      kill(rank, c.end == End::KillEverything ? SIGKILL : SIGTERM);
    }
    const runner::Result ended = job.finish(30);
    ASSERT_FALSE(ended.timedOut);
    if (c.end == End::TermToEveryRank) {
      EXPECT_EQ(ended.exitStatus, 128 + SIGTERM) << ended.err;
    }
    ASSERT_TRUE(std::filesystem::exists(checkpoint)) << ended.err;
    EXPECT_FALSE(std::filesystem::exists(checkpoint + ".part"));
    expectResumedToTheOptimum(checkpoint, searchInstance());
  }
}

// A real checkpoint, from a run ended by its node limit.
const std::string& goodCheckpoint() {
  static const std::string path = [] {
    const std::string checkpoint = fixtures::freshTempPath("limit.ckpt");
    const solver::Run run =
        solver::solveFile(TARNWICK_PROGRAM, searchInstance(), fixtures::freshOutputPrefix(),
                          kProcesses, {"--node-limit", "6", "--checkpoint", checkpoint});
    EXPECT_EQ(run.result.exitStatus, 2) << run.result.err;
    return checkpoint;
  }();
  return path;
}

// The checkpoint's text with its checksum made right again: a file that
// passes the checksum and is wrong in what it says.
std::string resealed(std::string text, const std::string& from, const std::string& to) {
  text = text.substr(0, text.rfind("checksum "));
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  return text + "checksum " + checkpointChecksum(text) + "\n";
}

// The incumbent line made to hold two neighbours, sealed with a right checksum.
std::string withAdjacentIncumbent(const std::string& text) {
  const std::size_t start = text.find("\nincumbent ");
  const std::size_t end = text.find('\n', start + 1);
  const Edge e = searchGraph().edges.front();
  const int low = std::min(searchGraph().vertices[e.vertex1 - 1].globalNumber,
                           searchGraph().vertices[e.vertex2 - 1].globalNumber);
  const int high = std::max(searchGraph().vertices[e.vertex1 - 1].globalNumber,
                            searchGraph().vertices[e.vertex2 - 1].globalNumber);
  return resealed(text, text.substr(start, end - start),
                  "\nincumbent 2 " + std::to_string(low) + " " + std::to_string(high));
}

// The same numbers of vertices and edges, one edge elsewhere.
Graph withOneEdgeMoved(const Graph& graph) {
  std::vector<Edge> edges = graph.edges;
  std::set<std::pair<int, int>> present;
  for (const Edge& e : edges) present.insert(std::minmax(e.vertex1, e.vertex2));
  for (int v = 2; v <= graph.numVertices; ++v) {
    if (present.count({1, v}) == 0) {
      edges.front() = {1, v};
      break;
    }
  }
  return fixtures::makeGraph(graph.numVertices, edges);
}

TEST(CheckpointEndToEnd, ACheckpointThatCannotBeTrustedIsRefusedWithoutAResult) {
  const std::string good = readFile(goodCheckpoint());
  ASSERT_FALSE(good.empty());
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x04);
  const std::string otherGraph = fixtures::writeRudyTempFile(withOneEdgeMoved(searchGraph()));
  const std::string smallerGraph = fixtures::writeRudyTempFile(fixtures::randomGraph(140, 0.2, 1));
  struct Case {
    std::string name;
    std::string contents;
    std::string instance;
    std::vector<std::string> extra;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"empty", "", searchInstance(), {}, "it is empty"},
      {"cut in its first line", good.substr(0, 12), searchInstance(), {}, "no tarnwick checkpoint"},
      {"cut in half", good.substr(0, good.size() / 2), searchInstance(), {}, "truncated"},
      {"cut before its last byte",
       good.substr(0, good.size() - 1),
       searchInstance(),
       {},
       "truncated"},
      {"cut in its checksum",
       good.substr(0, good.size() - 5) + "\n",
       searchInstance(),
       {},
       "damaged"},
      {"one bit flipped", flipped, searchInstance(), {}, "checksum does not match"},
      {"another graph of the same size", good, otherGraph, {}, "of the same size, with other"},
      {"another graph", good, smallerGraph, {}, "another graph (150 vertices"},
      {"another clique mode", good, searchInstance(), {"--clique"}, "without --clique"},
      {"a newer format",
       resealed(good, "tarnwick checkpoint format 1", "tarnwick checkpoint format 2"),
       searchInstance(),
       {},
       "in format 2, newer than format 1"},
      {"an incumbent that is not stable",
       withAdjacentIncumbent(good),
       searchInstance(),
       {},
       "incumbent is not a stable set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string checkpoint = fixtures::freshTempPath("bad.ckpt");
    std::ofstream(checkpoint, std::ios::binary) << c.contents;
    std::vector<std::string> extra = {"--resume", checkpoint};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    const std::string prefix = fixtures::freshOutputPrefix();
    const solver::Run run = solver::solveFile(TARNWICK_PROGRAM, c.instance, prefix, 2, extra);
    EXPECT_EQ(run.result.exitStatus, 1) << run.result.err;
    EXPECT_NE(run.result.err.find("tarnwick: cannot resume from the checkpoint " + checkpoint +
                                  ": " + ""),
              std::string::npos)
        << run.result.err;
    EXPECT_NE(run.result.err.find(c.reason), std::string::npos) << run.result.err;
    EXPECT_EQ(run.result.err.find("result: "), std::string::npos) << run.result.err;
    EXPECT_FALSE(std::filesystem::exists(prefix + "_result.json"));
    EXPECT_TRUE(solver::filesBeside(prefix).empty());
  }
  // The good one itself is taken.
  expectResumedToTheOptimum(goodCheckpoint(), searchInstance());
}

// As root a directory's mode does not stop a write, so the directory is a
// read-only file system mounted in a mount namespace of the job's own.
std::vector<std::string> inReadOnlyDirectory(const std::string& directory,
                                             const std::vector<std::string>& command) {
  std::filesystem::create_directories(directory);
  if (geteuid() != 0) {
    std::filesystem::permissions(
        directory, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return command;
  }
  std::vector<std::string> wrapped = {
      "unshare", "-m", "sh", "-c", "mount -t tmpfs -o ro tmpfs \"$0\" && exec \"$@\"", directory};
  wrapped.insert(wrapped.end(), command.begin(), command.end());
  return wrapped;
}

TEST(CheckpointEndToEnd, ACheckpointThatCannotBeWrittenIsSaidOnceAndTheRunFinishes) {
  if (geteuid() == 0 &&
      runner::run({"unshare", "-m", "sh", "-c", "mount -t tmpfs -o ro tmpfs /mnt"}, 30)
              .exitStatus != 0) {
    GTEST_SKIP() << "running as root without the right to mount a read-only directory";
  }
  referenceValue();
  const std::string directory = fixtures::freshTempPath("read-only");
  const std::string prefix = fixtures::freshOutputPrefix();
  const runner::Result result = runner::run(
      inReadOnlyDirectory(
          directory, solver::solveCommand(TARNWICK_PROGRAM, searchInstance(), prefix, kProcesses,
                                          {"--checkpoint", directory + "/run.ckpt",
                                           "--checkpoint-interval", "0.2"})),
      300);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(runner::occurrences(result.err, "tarnwick: the checkpoint was not written"), 1)
      << result.err;
  EXPECT_NE(result.err.find(directory + "/run.ckpt.part"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("; the run goes on without it"), std::string::npos);
  auto json = readJson(prefix + "_result.json");
  EXPECT_EQ(json["status"], "OPTIMAL");
  EXPECT_EQ(std::stoi(json["value"]), referenceValue());
  EXPECT_EQ(json.count("resumed_open_nodes"), 0u);
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
}

}  // namespace
