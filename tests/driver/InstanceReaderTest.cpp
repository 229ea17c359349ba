/*
 * Tests read_input on temporary files and on the instances bundled with the project. Good inputs
 * run inside the test process through readInstance, which captures the console text and returns
 * the filled outputs. Bad inputs make read_input exit, so they run in a child process whose
 * console goes to a file that the parent reads afterwards. In both groups the error file derived
 * from the output prefix is checked as well, because some errors write it and others must not.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/InstanceReader.h"
#include "support/Fixtures.h"

namespace {

// Returns an empty string for a file that cannot be opened, so comparing with a non-empty message
// also catches a missing file. Where absence itself matters, the tests ask the file system.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Paths {
  std::string instance;
  std::string prefix;
  std::string errorFile() const { return prefix + "_error.txt"; }
};

// Every call gets its own instance file and prefix, which keeps the error file of one case from
// being seen by another.
Paths pathsFor(const std::string& contents) {
  return Paths{fixtures::writeTempFile(contents), fixtures::freshOutputPrefix()};
}

// The counts start at -1, a value no successful read gives, so an output left unset shows up in
// the comparison.
struct Read {
  int n = -1;
  int m = -1;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::string console;
};

// Calls read_input with an argument vector like that of main: program, instance, prefix and a
// closing null. The strings are copied because argv needs writable characters. Use it only for
// input that should succeed, since an error ends the whole process before the capture is fetched.
Read readInstance(const Paths& paths) {
  std::string instance = paths.instance;
  std::string prefix = paths.prefix;
  char program[] = "tarnwick";
  char* argv[] = {program, instance.data(), prefix.data(), nullptr};
  Read read;
  testing::internal::CaptureStdout();
  read_input(argv, read.n, read.m, read.vertices, read.edges);
  read.console = testing::internal::GetCapturedStdout();
  return read;
}

// Reduces edges to their endpoints in stored order, so that comparisons also cover the order and
// orientation of each edge.
std::vector<std::pair<int, int>> edgePairs(const std::vector<Edge>& edges) {
  std::vector<std::pair<int, int>> out;
  for (const Edge& e : edges) out.emplace_back(e.vertex1, e.vertex2);
  return out;
}

TEST(ReadInput, CountsWithoutEdgesGiveIsolatedVerticesAndNothingMoreIsRead) {
  // The second line would fail as an edge record, so a clean result shows that reading stops once
  // the count of 0 is met.
  const Paths paths = pathsFor("5 0\nnot part of the instance");
  const Read read = readInstance(paths);
  EXPECT_EQ(read.n, 5);
  EXPECT_EQ(read.m, 0);
  ASSERT_EQ(read.vertices.size(), 5u);
  // Vertices are numbered from 1 while the vector starts at 0, and in a freshly read graph local
  // and global numbers agree.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(read.vertices[i - 1].globalNumber, i);
    EXPECT_EQ(read.vertices[i - 1].localNumber, i);
  }
  EXPECT_TRUE(read.edges.empty());
  EXPECT_EQ(read.console, "");
  EXPECT_FALSE(std::filesystem::exists(paths.errorFile()));
}

struct GoodCase {
  std::string name;
  std::string contents;
  int n;
  std::vector<std::pair<int, int>> edges;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class ReadInputGood : public testing::TestWithParam<GoodCase> {};

TEST_P(ReadInputGood, StoresEdgesSmallerEndpointFirstInFileOrder) {
  const GoodCase& c = GetParam();
  const Paths paths = pathsFor(c.contents);
  const Read read = readInstance(paths);
  EXPECT_EQ(read.n, c.n);
  EXPECT_EQ(read.m, static_cast<int>(c.edges.size()));
  EXPECT_EQ(static_cast<int>(read.vertices.size()), c.n);
  EXPECT_EQ(edgePairs(read.edges), c.edges);
  EXPECT_EQ(read.console, "");
  EXPECT_FALSE(std::filesystem::exists(paths.errorFile()));
}

// Counts are read as decimal, but record fields follow the C prefixes: 010 is 10 as a vertex count
// and 8 as an endpoint, so "0x0A 010 1" becomes the edge (8, 10). Line breaks carry no meaning,
// and loops and repeated edges are kept as given. The case names become part of the test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadInputGood,
    testing::Values(
        GoodCase{"WeightIsDropped", "4 1\n3 1 7\n", 4, {{1, 3}}},
        GoodCase{"AutomaticBaseInRecords", "12 2\n0x0A 010 1\n0X0b 1 -5\n", 12, {{8, 10}, {1, 11}}},
        GoodCase{"LayoutIsFree", "3\t2 1\n2\n1   3\t\t2 0x1", 3, {{1, 2}, {2, 3}}},
        GoodCase{
            "LoopsAndRepeatsAreKept", "3 3\n2 2 1\n1 2 1\n2 1 1\n", 3, {{2, 2}, {1, 2}, {1, 2}}},
        GoodCase{"RecordsBeyondTheCountAreIgnored",
                 "4 2\n1 2 1\n3 4 1\n0 99 x junk\n",
                 4,
                 {{1, 2}, {3, 4}}},
        GoodCase{"CountsAreDecimal", "010 1\n9 10 1\n", 10, {{9, 10}}}),
    [](const testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

TEST(ReadInput, ReadsTheFixturesRudyFiles) {
  const Graph petersen = fixtures::petersen();
  Paths paths{fixtures::writeRudyTempFile(petersen), fixtures::freshOutputPrefix()};
  const Read read = readInstance(paths);
  EXPECT_EQ(read.n, 10);
  EXPECT_EQ(edgePairs(read.edges), edgePairs(petersen.edges));
}

struct BundledInstance {
  std::string file;
  int n;
  int m;
  int alpha;
};

// The stability numbers listed in data/README.md, checked by the independent
// exact search of the fixtures.
TEST(ReadInput, BundledSmallInstancesHaveTheirDocumentedStabilityNumbers) {
  // The search runs on the graph built from the edges just read, so a wrong edge can show up in
  // the stability number even when both counts are right. The counts are asserted first to keep
  // the search off a misread graph.
  for (const BundledInstance& b :
       {BundledInstance{"petersen.dat", 10, 15, 4}, BundledInstance{"c7.dat", 7, 7, 3},
        BundledInstance{"G_30_020_1.dat", 30, 103, 12},
        BundledInstance{"G_40_030_1.dat", 40, 251, 10}}) {
    SCOPED_TRACE(b.file);
    const Read read = readInstance(
        {std::string(TARNWICK_DATA_DIR) + "/" + b.file, fixtures::freshOutputPrefix()});
    ASSERT_EQ(read.n, b.n);
    ASSERT_EQ(read.m, b.m);
    EXPECT_EQ(fixtures::stabilityNumber(fixtures::makeGraph(read.n, read.edges)), b.alpha);
  }
}

// Too large for the fixtures' search: check that it is the generator's graph
// and that the documented maximum stable set is stable in it.
TEST(ReadInput, BundledExampleIsTheGeneratedGraphWithTheDocumentedStableSet) {
  const Read read = readInstance(
      {std::string(TARNWICK_DATA_DIR) + "/G_100_015_1.dat", fixtures::freshOutputPrefix()});
  ASSERT_EQ(read.n, 100);
  // The comparison is ordered, so the file must list the edges in the sequence in which the
  // fixture generates them for the same size, density and seed.
  EXPECT_EQ(edgePairs(read.edges), edgePairs(fixtures::randomEdges(100, 0.15, 1)));
  const std::vector<int> documented{7,  9,  15, 16, 18, 20, 24, 28, 30, 33, 36, 46,
                                    49, 54, 56, 63, 77, 79, 82, 83, 84, 87, 95, 97};
  // Shows that the 24 listed vertices are pairwise non-adjacent; that no larger set exists is not
  // tested here.
  EXPECT_TRUE(fixtures::isStableSetOf(fixtures::makeGraph(read.n, read.edges), documented));
}

// errorFile tells whether the message must also land in the error file. Vertices out of range are
// reported on the console only, while the other errors in the table go to both places.
struct BadCase {
  std::string name;
  std::string contents;
  std::string message;
  bool errorFile;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ReadInputBad : public testing::TestWithParam<BadCase> {};

// The child process sends its standard output to a file, so the parent can
// compare the console text byte for byte after the exit.
TEST_P(ReadInputBad, PrintsTheMessageAndExitsWithStatusOne) {
  const BadCase& c = GetParam();
  const Paths paths = pathsFor(c.contents);
  // The temporary stream is closed at the end of the statement, so the old text is on disk before
  // the child starts. A case that writes the file must replace this text, not append to it; for
  // the others the file is removed, so finding it later means the reader created it.
  std::ofstream(paths.errorFile()) << "stale contents of an earlier run\n";
  if (!c.errorFile) {
    std::filesystem::remove(paths.errorFile());
  }
  const std::string console = fixtures::freshTempPath("console");
  std::string instance = paths.instance;
  std::string prefix = paths.prefix;
  char program[] = "tarnwick";
  char* argv[] = {program, instance.data(), prefix.data(), nullptr};
  // The block runs in a child process, so its exit does not end the test program. If the
  // redirection fails, abort ends the child by a signal, which does not match exit code 1. The
  // empty pattern accepts whatever is on standard error.
  EXPECT_EXIT(
      {
        if (std::freopen(console.c_str(), "w", stdout) == nullptr) std::abort();
        int n = 0;
        int m = 0;
        std::vector<Vertex> vertices;
        std::vector<Edge> edges;
        read_input(argv, n, m, vertices, edges);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(readFile(console), c.message + "\n");
  if (c.errorFile) {
    EXPECT_EQ(readFile(paths.errorFile()), c.message + "\n");
  } else {
    EXPECT_FALSE(std::filesystem::exists(paths.errorFile()));
  }
}

// Several cases fix the order of checks. "0x3 0" fails at m, because decimal reading takes the 0
// as n and stops at the x. "7 0 1" has two bad endpoints and names vertex1, and "9 9 x" reports
// the unreadable weight before the range. A graph with 0 vertices passes the count check, but then
// no endpoint fits the range from 1 to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadInputBad,
    testing::Values(
        BadCase{"EmptyFile", "", "Problems reading input file (n)", true},
        BadCase{"NNotANumber", "five 0", "Problems reading input file (n)", true},
        BadCase{"NNegative", "-2 1\n1 2 1\n",
                "Problems reading input file (number of vertices has to be positive)", true},
        BadCase{"MMissing", "3", "Problems reading input file (m)", true},
        BadCase{"MHexIsNotDecimal", "0x3 0", "Problems reading input file (m)", true},
        BadCase{"MNegative", "3 -1\n",
                "Problems reading input file (number of edges has to be positive)", true},
        BadCase{"FewerRecordsThanCount", "4 2\n1 2 1\n", "Problems reading input file (edges)",
                true},
        BadCase{"RecordWithoutWeight", "3 1\n1 2\n", "Problems reading input file (edges)", true},
        BadCase{"RecordNotANumber", "3 2\n1 2 1\n2 x 1\n", "Problems reading input file (edges)",
                true},
        BadCase{"Vertex1Zero", "4 1\n0 2 1\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 4)", false},
        BadCase{"Vertex2TooLarge", "6 2\n1 2 1\n5 9 1\n",
                "Problems reading input file (edge 2: vertex2 has to be between 1 and 6)", false},
        BadCase{"Vertex1CheckedFirst", "6 1\n7 0 1\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 6)", false},
        BadCase{"ConversionBeforeRange", "2 1\n9 9 x\n", "Problems reading input file (edges)",
                true},
        BadCase{"AnyEdgeInAnEmptyGraph", "0 1\n1 1 1\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 0)", false}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The path is never created, so opening it fails. Unlike a vertex out of range, this error is
// written to both the console and the error file, with the path in the text.
TEST(ReadInputDeath, UnopenableFileIsReportedLikeAnInputError) {
  std::string instance = fixtures::freshTempPath("absent");
  std::string prefix = fixtures::freshOutputPrefix();
  const std::string console = fixtures::freshTempPath("console");
  char program[] = "tarnwick";
  char* argv[] = {program, instance.data(), prefix.data(), nullptr};
  EXPECT_EXIT(
      {
        if (std::freopen(console.c_str(), "w", stdout) == nullptr) std::abort();
        int n = 0;
        int m = 0;
        std::vector<Vertex> vertices;
        std::vector<Edge> edges;
        read_input(argv, n, m, vertices, edges);
      },
      testing::ExitedWithCode(1), "");
  const std::string message = "Problems reading input file (cannot open " + instance + ")\n";
  EXPECT_EQ(readFile(console), message);
  EXPECT_EQ(readFile(prefix + "_error.txt"), message);
}

// The function takes the prefix from the third argument and adds the line break itself. The
// console stays empty, so printing the message is left to the caller.
TEST(OutputFileError, WritesThePrefixedFileAndPrintsNothing) {
  std::string prefix = fixtures::freshOutputPrefix();
  char program[] = "tarnwick";
  char instance[] = "unused";
  char* argv[] = {program, instance, prefix.data(), nullptr};
  testing::internal::CaptureStdout();
  outputFile_error(argv, "some message");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(readFile(prefix + "_error.txt"), "some message\n");
}

}  // namespace
