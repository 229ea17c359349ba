// The format converter from the outside: its output files and streams, and
// its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "instance/InstanceReader.h"
#include "support/Fixtures.h"
#include "support/ProcessRunner.h"

namespace {

runner::Result convert(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TARNWICK_CONVERT);
  return runner::run(arguments, 60.0);
}

std::string instanceFile(const std::string& name) {
  return std::string(TARNWICK_CONVERTER_DATA) + "/" + name;
}

ParsedInstance parseFile(const std::string& path) {
  std::ifstream in(path);
  return parseInstance(in);
}

std::set<std::pair<int, int>> edgeSet(const ParsedInstance& instance) {
  std::set<std::pair<int, int>> pairs;
  for (const Edge& e : instance.edges) pairs.emplace(e.vertex1, e.vertex2);
  return pairs;
}

struct CliqueInstance {
  std::string file;
  int n;
  int m;
  int omega;
};

// The stable sets of the complement are the cliques of the clique instance,
// so the complement's stability number is the instance's documented omega.
TEST(Converter, ComplementsOfCliqueInstancesHaveTheirCliqueNumberAsStabilityNumber) {
  for (const CliqueInstance& c : {CliqueInstance{"johnson8-2-4.clq", 28, 210, 4},
                                  CliqueInstance{"hamming6-4.clq", 64, 704, 4}}) {
    SCOPED_TRACE(c.file);
    const std::string output = fixtures::freshTempPath("complement");
    const runner::Result run = convert({"--complement", instanceFile(c.file), output});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const ParsedInstance complement = parseFile(output);
    ASSERT_TRUE(complement.ok()) << complement.defect.message;
    EXPECT_EQ(complement.format, InstanceFormat::Rudy);
    ASSERT_EQ(complement.n, c.n);
    EXPECT_EQ(complement.m, c.n * (c.n - 1) / 2 - c.m);
    const std::set<std::pair<int, int>> original = edgeSet(parseFile(instanceFile(c.file)));
    for (const auto& e : edgeSet(complement)) EXPECT_EQ(original.count(e), 0u);
    EXPECT_EQ(fixtures::stabilityNumber(fixtures::makeGraph(complement.n, complement.edges)),
              c.omega);
  }
}

TEST(Converter, ComplementingTwiceGivesBackTheOriginalEdgeSet) {
  const std::string once = fixtures::freshTempPath("once");
  const std::string twice = fixtures::freshTempPath("twice");
  ASSERT_EQ(convert({"--complement", instanceFile("johnson8-2-4.clq"), once}).exitStatus, 0);
  ASSERT_EQ(convert({once, "--complement", twice}).exitStatus, 0);
  const ParsedInstance original = parseFile(instanceFile("johnson8-2-4.clq"));
  const ParsedInstance back = parseFile(twice);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.n, original.n);
  EXPECT_EQ(back.m, original.m);
  EXPECT_EQ(edgeSet(back), edgeSet(original));
}

TEST(Converter, WritesEachEdgeOnceInOrderAndDropsLoops) {
  const std::string input = fixtures::writeTempFile(
      "c repeats and a loop\np edge 4 5\ne 2 1\ne 1 2\ne 3 3\ne 4 2\ne 2 4\n");
  const runner::Result plain = convert({input});
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_EQ(plain.out, "4 2\n1 2 1\n2 4 1\n");
  const runner::Result complement = convert({"--complement", input});
  EXPECT_EQ(complement.exitStatus, 0);
  EXPECT_EQ(complement.out, "4 4\n1 3 1\n1 4 1\n2 3 1\n3 4 1\n");
}

struct BadRun {
  std::string name;
  std::vector<std::string> arguments;
  std::string diagnostic;
};

TEST(Converter, BadArgumentsAndInputsEndWithStatusOneAndNoOutput) {
  const std::string absent = fixtures::freshTempPath("absent");
  const std::string defective = fixtures::writeTempFile("p edge 3 1\ne 1 4\n");
  const std::string huge = fixtures::writeTempFile("p edge 1000000 0\n");
  const std::string good = fixtures::writeTempFile("p edge 2 1\ne 1 2\n");
  const std::string directory = fixtures::freshTempPath("directory");
  std::filesystem::create_directory(directory);
  std::vector<BadRun> cases = {
      BadRun{"NoArguments", {}, "usage: tarnwick-convert"},
      BadRun{"OnlyTheOption", {"--complement"}, "usage: tarnwick-convert"},
      BadRun{"ThreeFiles", {good, "a", "b"}, "usage: tarnwick-convert"},
      BadRun{"UnknownOption", {"--complemnt", good}, "unknown option '--complemnt'"},
      BadRun{"MissingInput", {absent}, "cannot open " + absent},
      BadRun{"DirectoryAsInput", {directory}, "cannot open " + directory},
      BadRun{"DefectiveInput",
             {defective},
             "Problems reading input file (edge 1: vertex2 has to be between 1 and 3)"},
      BadRun{"ComplementTooLarge", {"--complement", huge}, "more edges than"},
  };
  // A device on which every write fails, as on a full disk.
  if (std::filesystem::is_character_file("/dev/full")) {
    cases.push_back({"OutputOnAFullDevice", {good, "/dev/full"}, "cannot write /dev/full"});
  }
  for (const BadRun& c : cases) {
    SCOPED_TRACE(c.name);
    const runner::Result run = convert(c.arguments);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.diagnostic), std::string::npos) << run.err;
  }
}

}  // namespace

namespace {

TEST(Converter, WritesEveryFormatAndReadsItBackAsTheSameGraph) {
  const std::string input = fixtures::writeRudyTempFile(fixtures::petersen());
  const runner::Result reference = convert({input});
  ASSERT_EQ(reference.exitStatus, 0) << reference.err;
  for (const std::string& format : instanceFormatNames()) {
    SCOPED_TRACE(format);
    const std::string output = fixtures::freshTempPath("converted");
    const runner::Result written = convert({"--to", format, input, output});
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    EXPECT_EQ(parseFile(output).format, *instanceFormatNamed(format));
    const runner::Result back = convert({output});
    EXPECT_EQ(back.exitStatus, 0) << back.err;
    EXPECT_EQ(back.out, reference.out);
  }
  for (const char* help : {"-h", "--help"}) {
    const runner::Result usage = convert({help});
    EXPECT_EQ(usage.exitStatus, 0);
    EXPECT_EQ(usage.out.rfind("usage: tarnwick-convert", 0), 0u) << usage.out;
  }
  const runner::Result unknown = convert({"--to", "csv", input});
  EXPECT_EQ(unknown.exitStatus, 1);
  EXPECT_NE(unknown.err.find("unknown format 'csv'"), std::string::npos) << unknown.err;
}

}  // namespace

namespace {

// Every conversion reads back as the graph converted, from every format to
// every format: isolated vertices at the end (beyond the largest endpoint)
// and at the start included.
TEST(Converter, EveryPairOfFormatsRoundTripsWithIsolatedVertices) {
  const std::vector<std::string> graphs = {"6 2\n1 2 1\n3 4 1\n",
                                           "7 4\n2 3 1\n2 4 1\n3 4 1\n5 6 1\n", "3 0\n"};
  for (const std::string& graph : graphs) {
    const std::string input = fixtures::writeTempFile(graph);
    for (const std::string& from : instanceFormatNames()) {
      const std::string source = fixtures::freshTempPath("source");
      ASSERT_EQ(convert({"--to", from, input, source}).exitStatus, 0);
      for (const std::string& to : instanceFormatNames()) {
        SCOPED_TRACE(graph + " " + from + " -> " + to);
        const std::string target = fixtures::freshTempPath("target");
        const runner::Result converted = convert({"--to", to, source, target});
        ASSERT_EQ(converted.exitStatus, 0) << converted.err;
        EXPECT_EQ(converted.err, "");
        EXPECT_EQ(parseFile(target).format, *instanceFormatNamed(to));
        const runner::Result back = convert({target});
        EXPECT_EQ(back.exitStatus, 0) << back.err;
        EXPECT_EQ(back.out, graph);
      }
    }
  }
}

}  // namespace
