#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "instance/InstanceReader.h"
#include "support/Fixtures.h"

namespace {

using fixtures::readFile;

struct Paths {
  std::string instance;
};

Paths pathsFor(const std::string& contents) { return Paths{fixtures::writeTempFile(contents)}; }

ParsedInstance readInstance(const Paths& paths, std::optional<InstanceFormat> format = {}) {
  InstanceFile file = readInstanceFile(paths.instance, {}, {format, false});
  EXPECT_EQ(file.status, InstanceFileStatus::Read) << file.message;
  EXPECT_EQ(file.message, "");
  return std::move(file.parsed);
}

std::vector<std::pair<int, int>> edgePairs(const std::vector<Edge>& edges) {
  std::vector<std::pair<int, int>> out;
  for (const Edge& e : edges) out.emplace_back(e.vertex1, e.vertex2);
  return out;
}

TEST(ReadInput, CountsWithoutEdgesGiveIsolatedVerticesAndNothingMoreIsRead) {
  const Paths paths = pathsFor("5 0\nnot part of the instance");
  const ParsedInstance read = readInstance(paths, InstanceFormat::Rudy);
  EXPECT_EQ(read.n, 5);
  EXPECT_EQ(read.m, 0);
  ASSERT_EQ(read.vertices.size(), 5u);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(read.vertices[i - 1].globalNumber, i);
    EXPECT_EQ(read.vertices[i - 1].localNumber, i);
  }
  EXPECT_TRUE(read.edges.empty());
}

struct GoodCase {
  std::string name;
  std::string contents;
  int n;
  std::vector<std::pair<int, int>> edges;
  std::optional<InstanceFormat> format = {};  // none: told from the file
};

void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class ReadInputGood : public testing::TestWithParam<GoodCase> {};

TEST_P(ReadInputGood, StoresEdgesSmallerEndpointFirstInFileOrder) {
  const GoodCase& c = GetParam();
  const Paths paths = pathsFor(c.contents);
  const ParsedInstance read = readInstance(paths, c.format);
  EXPECT_EQ(read.n, c.n);
  EXPECT_EQ(read.m, static_cast<int>(c.edges.size()));
  EXPECT_EQ(static_cast<int>(read.vertices.size()), c.n);
  EXPECT_EQ(edgePairs(read.edges), c.edges);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadInputGood,
    testing::Values(
        GoodCase{"WeightIsDropped", "4 1\n3 1 7\n", 4, {{1, 3}}},
        GoodCase{"AutomaticBaseInRecords", "12 2\n0x0A 010 1\n0X0b 1 -5\n", 12, {{8, 10}, {1, 11}}},
        GoodCase{"LayoutIsFreeWhenRudyIsNamed",
                 "3\t2 1\n2\n1   3\t\t2 0x1",
                 3,
                 {{1, 2}, {2, 3}},
                 InstanceFormat::Rudy},
        GoodCase{
            "LoopsAndRepeatsAreKept", "3 3\n2 2 1\n1 2 1\n2 1 1\n", 3, {{2, 2}, {1, 2}, {1, 2}}},
        GoodCase{"RecordsBeyondTheCountAreIgnoredWhenRudyIsNamed",
                 "4 2\n1 2 1\n3 4 1\n0 99 x junk\n",
                 4,
                 {{1, 2}, {3, 4}},
                 InstanceFormat::Rudy},
        GoodCase{"CountsAreDecimal", "010 1\n9 10 1\n", 10, {{9, 10}}}),
    [](const testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

// DIMACS files take the same path: the first token "c" or "p" selects them.
INSTANTIATE_TEST_SUITE_P(
    Dimacs, ReadInputGood,
    testing::Values(
        GoodCase{"CommentsWeightsAndBlankLinesIgnored",
                 "c first\nc\n\np edge 4 2\nn 1 5\nc between\ne 3 1\n\n   \ne 2 4\nn 2 1\n",
                 4,
                 {{1, 3}, {2, 4}}},
        GoodCase{"ColFormatCrLfAndWordsAfterTheEndpoints",
                 "p col 3 2\r\ne 2 1 9\r\ne 3 2\r\n",
                 3,
                 {{1, 2}, {2, 3}}},
        GoodCase{"LeadingSpaceNoFinalNewline", "\n\t p edge 2 1\ne 2 1", 2, {{1, 2}}},
        GoodCase{"LoopsAndRepeatsAreKept",
                 "p edge 3 3\ne 2 2\ne 1 2\ne 2 1\n",
                 3,
                 {{2, 2}, {1, 2}, {1, 2}}},
        GoodCase{"EndpointsAreDecimal", "p edge 10 1\ne 010 9\n", 10, {{9, 10}}},
        GoodCase{"EmptyGraph", "p edge 0 0\n", 0, {}}),
    [](const testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

// Numbers too large for an int are out of range, never wrapped around.
INSTANTIATE_TEST_SUITE_P(
    Overflow, ReadInputGood,
    testing::Values(GoodCase{
        "HugeWeightIsStillDropped", "3 1\n1 3 99999999999999999999\n", 3, {{1, 3}}}),
    [](const testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

TEST(ReadInput, DimacsAndRudyFilesOfOneGraphGiveTheSameInstance) {
  const Graph petersen = fixtures::petersen();
  std::string dimacs = "c Petersen graph\np edge 10 15\n";
  for (const Edge& e : petersen.edges) {
    dimacs += "e " + std::to_string(e.vertex2) + " " + std::to_string(e.vertex1) + "\n";
  }
  const ParsedInstance fromDimacs = readInstance(pathsFor(dimacs));
  const ParsedInstance fromRudy = readInstance({fixtures::writeRudyTempFile(petersen)});
  EXPECT_EQ(fromDimacs.n, fromRudy.n);
  EXPECT_EQ(fromDimacs.m, fromRudy.m);
  ASSERT_EQ(fromDimacs.vertices.size(), fromRudy.vertices.size());
  for (std::size_t i = 0; i < fromRudy.vertices.size(); ++i) {
    EXPECT_EQ(fromDimacs.vertices[i].globalNumber, fromRudy.vertices[i].globalNumber);
    EXPECT_EQ(fromDimacs.vertices[i].localNumber, fromRudy.vertices[i].localNumber);
  }
  EXPECT_EQ(edgePairs(fromDimacs.edges), edgePairs(fromRudy.edges));
  EXPECT_EQ(edgePairs(fromDimacs.edges), edgePairs(petersen.edges));
}

TEST(ReadInput, ReadsTheFixturesRudyFiles) {
  const Graph petersen = fixtures::petersen();
  Paths paths{fixtures::writeRudyTempFile(petersen)};
  const ParsedInstance read = readInstance(paths);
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
  for (const BundledInstance& b :
       {BundledInstance{"petersen.dat", 10, 15, 4}, BundledInstance{"c7.dat", 7, 7, 3},
        BundledInstance{"G_30_020_1.dat", 30, 103, 12},
        BundledInstance{"G_40_030_1.dat", 40, 251, 10}}) {
    SCOPED_TRACE(b.file);
    const ParsedInstance read = readInstance({std::string(TARNWICK_DATA_DIR) + "/" + b.file});
    ASSERT_EQ(read.n, b.n);
    ASSERT_EQ(read.m, b.m);
    EXPECT_EQ(fixtures::stabilityNumber(fixtures::makeGraph(read.n, read.edges)), b.alpha);
  }
}

// Too large for the fixtures' search: check that it is the generator's graph
// and that the documented maximum stable set is stable in it.
TEST(ReadInput, BundledExampleIsTheGeneratedGraphWithTheDocumentedStableSet) {
  const ParsedInstance read = readInstance({std::string(TARNWICK_DATA_DIR) + "/G_100_015_1.dat"});
  ASSERT_EQ(read.n, 100);
  EXPECT_EQ(edgePairs(read.edges), edgePairs(fixtures::randomEdges(100, 0.15, 1)));
  const std::vector<int> documented{7,  9,  15, 16, 18, 20, 24, 28, 30, 33, 36, 46,
                                    49, 54, 56, 63, 77, 79, 82, 83, 84, 87, 95, 97};
  EXPECT_TRUE(fixtures::isStableSetOf(fixtures::makeGraph(read.n, read.edges), documented));
}

struct BadCase {
  std::string name;
  std::string contents;
  std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ReadInputBad : public testing::TestWithParam<BadCase> {};

// The message does not name the file: the line after it does.
TEST_P(ReadInputBad, GivesTheMessageOfTheFirstDefect) {
  const BadCase& c = GetParam();
  const std::string path = fixtures::writeTempFile(c.contents);
  const InstanceFile file = readInstanceFile(path);
  EXPECT_EQ(file.status, InstanceFileStatus::Defect);
  EXPECT_EQ(file.message, c.message);
  EXPECT_EQ(file.fileLine, "Input file: " + path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadInputBad,
    testing::Values(
        BadCase{"EmptyFile", "", "Problems reading input file (n)"},
        BadCase{"NNotANumber", "five 0", "Problems reading input file (n)"},
        BadCase{"NNegative", "-2 1\n1 2 1\n",
                "Problems reading input file (number of vertices has to be positive)"},
        BadCase{"MMissing", "3", "Problems reading input file (m)"},
        BadCase{"MHexIsNotDecimal", "0x3 0", "Problems reading input file (m)"},
        BadCase{"MNegative", "3 -1\n",
                "Problems reading input file (number of edges has to be positive)"},
        BadCase{"FewerRecordsThanCount", "4 2\n1 2 1\n", "Problems reading input file (edges)"},
        BadCase{"RecordWithoutWeight", "3 1\n1 2\n", "Problems reading input file (edges)"},
        BadCase{"RecordNotANumber", "3 2\n1 2 1\n2 x 1\n", "Problems reading input file (edges)"},
        BadCase{"Vertex1Zero", "4 1\n0 2 1\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 4)"},
        BadCase{"Vertex2TooLarge", "6 2\n1 2 1\n5 9 1\n",
                "Problems reading input file (edge 2: vertex2 has to be between 1 and 6)"},
        BadCase{"Vertex1CheckedFirst", "6 1\n7 0 1\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 6)"},
        BadCase{"ConversionBeforeRange", "2 1\n9 9 x\n", "Problems reading input file (edges)"},
        BadCase{"AnyEdgeInAnEmptyGraph", "0 1\n1 1 1\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 0)"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The DIMACS defects that have a rudy counterpart share its message; the
// others name the line. Range errors count the "e" lines from 1.
INSTANTIATE_TEST_SUITE_P(
    Dimacs, ReadInputBad,
    testing::Values(
        BadCase{"OnlyComments", "c nothing else\n", "Problems reading input file (n)"},
        BadCase{"ProblemLineWithoutCounts", "p edge\n4 0\n", "Problems reading input file (n)"},
        BadCase{"VertexCountNotAWholeNumber", "p edge 4x 0\n", "Problems reading input file (n)"},
        BadCase{"NNegative", "p edge -2 1\ne 1 2\n",
                "Problems reading input file (number of vertices has to be positive)"},
        BadCase{"MMissing", "p edge 3\n", "Problems reading input file (m)"},
        BadCase{"MNegative", "c\np edge 3 -1\n",
                "Problems reading input file (number of edges has to be positive)"},
        BadCase{"FewerEdgeLinesThanCount", "p edge 4 2\ne 1 2\nc end\n",
                "Problems reading input file (edges)"},
        BadCase{"EdgeLineWithOneEndpoint", "p edge 3 1\ne 1\n2\n",
                "Problems reading input file (edges)"},
        BadCase{"EndpointNotAWholeNumber", "p edge 3 1\ne 1 2x\n",
                "Problems reading input file (edges)"},
        BadCase{"Vertex1Zero", "p edge 4 1\ne 0 2\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 4)"},
        BadCase{"Vertex2TooLargeCountsEdgeLines", "c\np edge 6 2\nc\ne 1 2\nn 3 1\ne 5 9\n",
                "Problems reading input file (edge 2: vertex2 has to be between 1 and 6)"},
        BadCase{"UnknownLineType", "p edge 4 1\nc\nx 1 2\ne 1 2\n",
                "Problems reading input file (line 3: unknown line type)"},
        BadCase{"TypeWordLongerThanALetter", "p edge 4 1\nedge 1 2\n",
                "Problems reading input file (line 2: unknown line type)"},
        BadCase{"SecondProblemLine", "p edge 4 1\ne 1 2\np edge 4 1\n",
                "Problems reading input file (line 3: second p line)"},
        BadCase{"EdgeBeforeProblemLine", "c\ne 1 2\np edge 4 1\n",
                "Problems reading input file (line 2: e line before the p line)"},
        BadCase{"MoreEdgeLinesThanCount", "p edge 4 1\ne 1 2\ne 3 4\n",
                "Problems reading input file (edge 2: more e lines than the 1 of the p line)"},
        BadCase{"HugeVertexCount", "p edge 2000000000 0\n",
                "Problems reading input file (number of vertices has to be at most 1000000)"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// Resource and overflow guards of the rudy path: counts beyond the limits are
// refused before anything is allocated, endpoints beyond int are out of range.
INSTANTIATE_TEST_SUITE_P(
    Limits, ReadInputBad,
    testing::Values(
        BadCase{"HugeVertexCount", "2000000000 0",
                "Problems reading input file (number of vertices has to be at most 1000000)"},
        BadCase{"VertexCountWrappingToOne", "4294967297 0",
                "Problems reading input file (number of vertices has to be at most 1000000)"},
        BadCase{"EdgeCountBeyondInt", "3 4294967296\n",
                "Problems reading input file (number of edges has to be at most 2147483647)"},
        BadCase{"EndpointWrappingToOne", "3 1\n4294967297 2 1\n",
                "Problems reading input file (edge 1: vertex1 has to be between 1 and 3)"},
        BadCase{"HexEndpointWrappingToMinusOne", "3 1\n1 0xffffffff 1\n",
                "Problems reading input file (edge 1: vertex2 has to be between 1 and 3)"},
        BadCase{"LetterThenDigitsIsNotDimacs", "c5 0\n", "Problems reading input file (n)"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// Files that cannot be read as an instance come back as an outcome, with the
// path in the message, never as an exception.
TEST(ReadInstanceFile, FilesThatCannotBeReadGiveAMessage) {
  const std::string absent = fixtures::freshTempPath("absent");
  const std::string directory = fixtures::freshTempPath("directory");
  std::filesystem::create_directory(directory);
  for (const std::string& path : {absent, directory}) {
    const InstanceFile file = readInstanceFile(path);
    EXPECT_EQ(file.status, InstanceFileStatus::CannotOpen) << path;
    EXPECT_EQ(file.message, "Problems reading input file (cannot open " + path + ")");
  }
}

// A FIFO that no writer opens neither blocks the open nor the read: the stop
// is asked while the file stays silent. One that is written is read as a file.
TEST(ReadInstanceFile, FifoIsReadWhenWrittenAndGivenUpOnAStop) {
  const std::string fifo = fixtures::freshTempPath("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int asked = 0;
  const InstanceFile silent = readInstanceFile(fifo, [&asked] { return ++asked > 2; });
  EXPECT_EQ(silent.status, InstanceFileStatus::Stopped);
  EXPECT_GT(asked, 2);

  std::thread writer([&fifo] { std::ofstream(fifo) << "3 1\n1 3 1\n"; });
  const InstanceFile written = readInstanceFile(fifo, [] { return false; });
  writer.join();
  ASSERT_EQ(written.status, InstanceFileStatus::Read) << written.message;
  EXPECT_EQ(written.parsed.n, 3);
  EXPECT_EQ(edgePairs(written.parsed.edges), (std::vector<std::pair<int, int>>{{1, 3}}));
}

struct DefectCase {
  std::string text;
  InstanceDefectKind kind;
  int record;
};

// The parse function reports the first defect with its kind and position and
// hands back no partial graph.
TEST(ParseInstance, ReportsTheFirstDefectWithItsRecordOrLine) {
  using K = InstanceDefectKind;
  for (const DefectCase& c : {
           DefectCase{"", K::VertexCountUnreadable, 0},
           DefectCase{"-1 0", K::VertexCountNegative, 0},
           DefectCase{"1000001 0", K::VertexCountTooLarge, 0},
           DefectCase{"3 x", K::EdgeCountUnreadable, 0},
           DefectCase{"3 -4", K::EdgeCountNegative, 0},
           DefectCase{"3 2147483648", K::EdgeCountTooLarge, 0},
           DefectCase{"3 3\n1 2 1\n2 3 1\n1 2", K::EdgeRecord, 3},
           DefectCase{"3 2\n1 2 1\n4 1 1", K::Vertex1Range, 2},
           DefectCase{"3 2\n1 -2 1\n4 1 1", K::Vertex2Range, 1},
           DefectCase{"p edge 3 3\ne 1 2\ne 2 3\n", K::EdgeRecord, 3},
           DefectCase{"p edge 3 2\nc\ne 1 2\ne 3 4\n", K::Vertex2Range, 2},
           DefectCase{"p edge 3 1\nc\n\ne 1 2\n? 1\n", K::UnknownLine, 5},
           DefectCase{"c\n\np edge 3 0\np edge 3 0\n", K::SecondProblemLine, 4},
           DefectCase{"c\nn 1 1\ne 1 2\n", K::EdgeBeforeProblemLine, 3},
           DefectCase{"p edge 3 1\ne 1 2\ne 2 3\ne 1 3\n", K::TooManyEdges, 2},
       }) {
    SCOPED_TRACE(c.text);
    const ParsedInstance parsed = parseInstance(c.text);
    EXPECT_EQ(parsed.defect.kind, c.kind);
    EXPECT_EQ(parsed.defect.record, c.record);
    EXPECT_TRUE(parsed.vertices.empty());
    EXPECT_TRUE(parsed.edges.empty());
  }
}

TEST(ParseInstance, TellsTheFormatAndReadsAStreamOnlyAsFarAsNeeded) {
  EXPECT_EQ(parseInstance("p edge 1 0\n").format, InstanceFormat::Dimacs);
  EXPECT_EQ(parseInstance("c\np edge 1 0\n").format, InstanceFormat::Dimacs);
  EXPECT_EQ(parseInstance("1 0").format, InstanceFormat::Rudy);
  // Named as rudy, the stream is read up to its last record; told from the
  // content, up to the first character after it, which refuses it.
  for (const std::optional<InstanceFormat> format :
       {std::optional<InstanceFormat>(InstanceFormat::Rudy), std::optional<InstanceFormat>()}) {
    std::istringstream in("2 1\n1 2 1\n7 8 9");
    const ParsedInstance parsed = parseInstance(in, format);
    EXPECT_EQ(parsed.ok(), format.has_value()) << parsed.defect.message;
    int next = 0;
    EXPECT_TRUE(in >> next);
    EXPECT_EQ(next, 7);
  }
}

}  // namespace

namespace {

// The path 1 - 2 - 3 - 4 and the isolated vertex 5 (a 5 x 5 matrix), in
// every format, with the format told from the file or named.
struct FormatCase {
  std::string name;
  std::string text;
  std::optional<InstanceFormat> named;
  InstanceFormat format;
  int n;
  std::string warning = "";  // the start of the one warning, or none
};

TEST(InstanceFormats, EveryFormatReadsTheSameGraph) {
  const std::vector<FormatCase> cases = {
      {"rudy", "5 3\n1 2 1\n2 3 1\n3 4 1\n", std::nullopt, InstanceFormat::Rudy, 5},
      {"dimacs", "p edge 5 3\ne 1 2\ne 2 3\ne 3 4\n", std::nullopt, InstanceFormat::Dimacs, 5},
      {"edgelist 0-based, # comments", "# from a crawl\n0 1\n\n1 2\n% x\n2 3 7\n", std::nullopt,
       InstanceFormat::EdgeList, 4, "the edge list numbers its vertices from 0"},
      {"edgelist 1-based, % comments", "% sym\n1 2\n2 3\n3 4\n", std::nullopt,
       InstanceFormat::EdgeList, 4},
      {"edgelist named", "1 2\n2 3\n3 4\n", InstanceFormat::EdgeList, InstanceFormat::EdgeList, 4},
      {"metis named", "5 3\n2\n1 3\n2 4\n3\n\n", InstanceFormat::Metis, InstanceFormat::Metis, 5},
      {"metis with comment and edge weights", "% metis\n5 3 1\n2 9\n1 9 3 1\n2 1 4 4\n3 4\n\n",
       std::nullopt, InstanceFormat::Metis, 5},
      {"metis with vertex weights", "5 3 10 2\n1 1 2\n1 1 1 3\n1 1 2 4\n1 1 3\n1 1\n",
       InstanceFormat::Metis, InstanceFormat::Metis, 5, "10 vertex weights"},
      {"mtx pattern symmetric",
       "%%MatrixMarket matrix coordinate pattern symmetric\n% c\n5 5 4\n2 1\n3 2\n4 3\n5 5\n",
       std::nullopt, InstanceFormat::MatrixMarket, 5, "1 diagonal entry (loops) ignored"},
      {"mtx real general",
       "%%MatrixMarket matrix coordinate real general\n5 5 6\n1 2 0.5\n"
       "2 1 0.5\n2 3 1e3\n3 2 -1\n3 4 2\n4 3 2\n",
       std::nullopt, InstanceFormat::MatrixMarket, 5},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedInstance parsed = parseInstance(c.text, c.named);
    ASSERT_TRUE(parsed.ok()) << parsed.defect.message;
    EXPECT_EQ(parsed.format, c.format);
    EXPECT_EQ(parsed.n, c.n);
    EXPECT_EQ(parsed.vertices.size(), static_cast<std::size_t>(c.n));
    EXPECT_EQ(edgePairs(parsed.edges), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}}));
    if (c.warning.empty()) {
      EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
    } else {
      ASSERT_EQ(parsed.warnings.size(), 1u);
      EXPECT_EQ(parsed.warnings[0].rfind(c.warning, 0), 0u) << parsed.warnings[0];
    }
  }
}

TEST(InstanceFormats, ABrokenFileNamesItsFormatAndLine) {
  const std::string formats = "; the formats read are rudy, dimacs, edgelist, metis, mtx)";
  const std::vector<std::tuple<std::string, std::optional<InstanceFormat>, std::string>> cases = {
      {"# c\n1 2\n2 x\n", std::nullopt,
       "(edgelist, line 3: expected two vertex numbers from 0 to 1000000"},
      {"1 2\n-1 3\n", InstanceFormat::EdgeList,
       "(edgelist, line 2: expected two vertex numbers from 0 to 1000000"},
      {"3 2\n2\n1 3\n", InstanceFormat::Metis,
       "(metis, expected the neighbours of vertex 3 of 3, found the end of the file"},
      {"3 2\n2\n1 4\n2\n", InstanceFormat::Metis,
       "(metis, line 3: neighbour of vertex 2 has to be between 1 and 3"},
      {"3 5\n2\n1 3\n2\n", InstanceFormat::Metis,
       "(metis, the header says 5 edges, the lists hold 2"},
      {"x y\n", InstanceFormat::Metis, "(metis, line 1: expected the header \"n m [fmt [ncon]]\""},
      {"%%MatrixMarket matrix array real general\n2 2\n", std::nullopt,
       "(mtx, line 1: expected \"%%MatrixMarket matrix coordinate"},
      {"%%MatrixMarket matrix coordinate pattern general\n2 3 1\n1 2\n", std::nullopt,
       "(mtx, line 2: the matrix has to be square"},
      {"%%MatrixMarket matrix coordinate pattern general\n2 2 2\n1 2\n3 1\n", std::nullopt,
       "(mtx, line 4: expected an entry \"i j\" with i and j between 1 and 2"},
      {"%%MatrixMarket matrix coordinate real symmetric\n2 2 2\n2 1 1.0\n", std::nullopt,
       "(mtx, expected 2 entries, found 1"},
  };
  for (const auto& [text, format, message] : cases) {
    SCOPED_TRACE(text);
    const ParsedInstance parsed = parseInstance(text, format);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.defect.message.rfind("Problems reading input file " + message, 0), 0u)
        << parsed.defect.message;
    EXPECT_NE(parsed.defect.message.find(formats), std::string::npos) << parsed.defect.message;
    EXPECT_TRUE(parsed.edges.empty() && parsed.vertices.empty());
  }
}

// Edge lists and METIS graphs without comments start with numbers, as rudy
// files do; read as rudy they give another graph. Told from the content, such
// files are refused; named, each reads as its format.
struct NotRudyCase {
  std::string name;
  std::string text;
  InstanceDefectKind kind;
  int line;
  std::optional<InstanceFormat> meant;  // the format that reads the graph meant
  int n;
  std::vector<std::pair<int, int>> edges;
};

TEST(InstanceFormats, AFileThatStartsWithNumbersButIsNotLaidOutAsRudyIsRefused) {
  using K = InstanceDefectKind;
  const std::vector<NotRudyCase> cases = {
      {"weighted METIS path P4",
       "4 3 1\n2 1\n1 1 3 1\n2 1 4 1\n3 1\n",
       K::NotRudyLayout,
       1,
       InstanceFormat::Metis,
       4,
       {{1, 2}, {2, 3}, {3, 4}}},
      {"METIS path P4",
       "4 3\n2\n1 3\n2 4\n3\n",
       K::NotRudyLayout,
       2,
       InstanceFormat::Metis,
       4,
       {{1, 2}, {2, 3}, {3, 4}}},
      {"headerless edge list",
       "9 2\n1 3\n4 5\n6 7\n8 9\n",
       K::NotRudyLayout,
       2,
       InstanceFormat::EdgeList,
       9,
       {{2, 9}, {1, 3}, {4, 5}, {6, 7}, {8, 9}}},
      {"edge list whose numbers fill the records exactly",
       "4 2\n1 2\n3 4\n1 3\n",
       K::NotRudyLayout,
       2,
       InstanceFormat::EdgeList,
       4,
       {{2, 4}, {1, 2}, {3, 4}, {1, 3}}},
      {"edge list whose header fits",
       "7 1\n1 2\n2 3\n3 4\n",
       K::NotRudyLayout,
       2,
       InstanceFormat::EdgeList,
       7,
       {{1, 7}, {1, 2}, {2, 3}, {3, 4}}},
      {"edge list of triples",
       "3 1\n1 2 1\n2 3 1\n",
       K::ContentAfterRecords,
       3,
       InstanceFormat::EdgeList,
       3,
       {{1, 3}, {1, 2}, {2, 3}}},
      {"counts with nothing after them",
       "5 0\nnot part of the instance",
       K::ContentAfterRecords,
       2,
       std::nullopt,
       0,
       {}},
      {"two records a line", "3 2\n1 2 1 2 3 1\n", K::NotRudyLayout, 2, std::nullopt, 0, {}},
      {"counts on two lines", "3\n1\n1 2 1\n", K::NotRudyLayout, 1, std::nullopt, 0, {}},
  };
  for (const NotRudyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedInstance told = parseInstance(c.text);
    ASSERT_FALSE(told.ok());
    EXPECT_EQ(told.defect.kind, c.kind);
    EXPECT_EQ(told.defect.record, c.line);
    EXPECT_EQ(told.defect.message.rfind(
                  "Problems reading input file (line " + std::to_string(c.line) + ": ", 0),
              0u)
        << told.defect.message;
    EXPECT_NE(told.defect.message.find(
                  "it may be rudy, an edge list or a METIS graph: name its format with "
                  "--format rudy, --format edgelist or --format metis)"),
              std::string::npos)
        << told.defect.message;
    EXPECT_TRUE(told.edges.empty() && told.vertices.empty());
    // Named as rudy, the file reads as it always did: complete, or with the
    // defect the layout check came before.
    const ParsedInstance rudy = parseInstance(c.text, InstanceFormat::Rudy);
    if (rudy.ok() && c.kind == K::ContentAfterRecords) {
      ASSERT_EQ(rudy.warnings.size(), 1u);
      EXPECT_NE(rudy.warnings[0].find("from line " + std::to_string(c.line) +
                                      " on follows the last of the"),
                std::string::npos)
          << rudy.warnings[0];
      EXPECT_NE(rudy.warnings[0].find("--format edgelist"), std::string::npos);
    }
    if (c.meant) {
      const ParsedInstance meant = parseInstance(c.text, c.meant);
      ASSERT_TRUE(meant.ok()) << meant.defect.message;
      EXPECT_EQ(meant.n, c.n);
      EXPECT_EQ(edgePairs(meant.edges), c.edges);
    }
  }
  // The graphs of the first and the third case, read as rudy: a single edge
  // 1 - 2 among four vertices, and two edges among nine.
  const ParsedInstance metisAsRudy = parseInstance(cases[0].text, InstanceFormat::Rudy);
  ASSERT_TRUE(metisAsRudy.ok());
  EXPECT_EQ(edgePairs(metisAsRudy.edges),
            (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}, {1, 2}}));
  const ParsedInstance listAsRudy = parseInstance(cases[2].text, InstanceFormat::Rudy);
  ASSERT_TRUE(listAsRudy.ok());
  EXPECT_EQ(edgePairs(listAsRudy.edges), (std::vector<std::pair<int, int>>{{1, 3}, {5, 6}}));
  // Laid out as rudy, with blank lines and trailing blanks, a file told from
  // its content reads as rudy without a word; forced rudy on a rudy file too.
  for (const std::string& text :
       {std::string("2 1\n1 2 1\n \n\t\n"), std::string("\n  3 2 \r\n\n1 2 1\t\n  2 3 -4\n")}) {
    const ParsedInstance rudy = parseInstance(text);
    EXPECT_TRUE(rudy.ok()) << rudy.defect.message;
    EXPECT_TRUE(rudy.warnings.empty());
  }
  EXPECT_TRUE(parseInstance("2 1 1 2 1", InstanceFormat::Rudy).warnings.empty());
  // A DIMACS file named as rudy is read as rudy, with rudy's message.
  EXPECT_EQ(parseInstance("p edge 2 1\ne 1 2\n", InstanceFormat::Rudy).defect.message,
            "Problems reading input file (n)");
}

// What a file holds that the solver does not use, and a numbering the output
// does not keep, is said once per file, with its count or its first line.
struct WarningCase {
  std::string name;
  std::string text;
  std::optional<InstanceFormat> format;
  std::vector<std::string> warnings;  // the start of each, in order
};

TEST(InstanceWarnings, AreGivenOncePerFileWithTheCountOrTheFirstLine) {
  const std::string octal = "line 2: a number of an edge record with a leading 0 is octal";
  const std::string loop =
      " (edges from a vertex to itself) ignored: a vertex with a loop can "
      "be in a stable set";
  const std::string weights = " ignored: the stable set found has the most vertices";
  const std::vector<WarningCase> cases = {
      {"rudy octal endpoints", "11 2\n010 011 1\n8 9 1\n", {}, {octal}},
      {"rudy octal only on a later line",
       "11 3\n1 2 1\n010 3 1\n012 3 1\n",
       {},
       {"line 3: a number of an edge record with a leading 0 is octal"}},
      {"rudy 08 cut into 0 and 8",
       "9 2 1 2 08 3 4",
       InstanceFormat::Rudy,
       {"line 1: a number of an edge record with a leading 0 is octal"}},
      {"rudy zeros that change nothing, hex and decimal counts",
       "010 2\n007 0x0A 010\n1 2 0\n",
       {},
       {}},
      {"rudy loops", "3 3\n1 1 1\n2 2 1\n1 2 1\n", {}, {"2 loops" + loop}},
      {"dimacs loop and vertex weights",
       "p edge 3 2\nn 1 5\ne 1 1\nn 2 7\ne 2 3\nn 3 1\n",
       {},
       {"1 loop" + loop, "3 vertex weights (\"n\" lines)" + weights}},
      {"edge list loop, 0-based",
       "0 0\n0 1\n",
       InstanceFormat::EdgeList,
       {"1 loop" + loop,
        "the edge list numbers its vertices from 0; vertices are numbered from 1 "
        "in the output: vertex v of the file is v + 1"}},
      {"metis loop", "% g\n2 1\n1 2\n1\n", {}, {"1 loop" + loop}},
      {"metis vertex and edge weights",
       "% g\n3 1 11\n4 2 7\n9 1 7\n1\n",
       {},
       {"3 vertex weights (the METIS fmt's vertex weights)" + weights}},
      {"metis vertex sizes are no weights", "% g\n2 1 100\n1 2\n1 1\n", {}, {}},
      {"mtx diagonal",
       "%%MatrixMarket matrix coordinate real symmetric\n2 2 3\n1 1 4\n2 2 4\n2 1 -1\n",
       {},
       {"2 diagonal entries (loops) ignored"}},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedInstance parsed = parseInstance(c.text, c.format);
    ASSERT_TRUE(parsed.ok()) << parsed.defect.message;
    ASSERT_EQ(parsed.warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_EQ(parsed.warnings[i].rfind(c.warnings[i], 0), 0u) << parsed.warnings[i];
    }
  }
  // The octal reading is kept: 010 and 011 are vertices 8 and 9.
  EXPECT_EQ(edgePairs(parseInstance(cases[0].text).edges),
            (std::vector<std::pair<int, int>>{{8, 9}, {8, 9}}));
  // The loops are kept in the edges, for the solver to ignore.
  EXPECT_EQ(parseInstance(cases[4].text).loops, 2);
  // A complement keeps the warnings of the file read.
  ParsedInstance complement = parseInstance(cases[5].text);
  complementInstance(complement);
  ASSERT_TRUE(complement.ok());
  EXPECT_EQ(complement.warnings.size(), 2u);
}

// The writer's "# N vertices, M edges" comment gives an edge list the
// vertices above its largest endpoint; the edges must fit it.
TEST(InstanceFormats, AnEdgeListTakesItsCountsFromTheWritersComment) {
  const std::vector<std::tuple<std::string, int, std::vector<std::pair<int, int>>>> good = {
      {"# 6 vertices, 2 edges\n1 2\n3 4\n", 6, {{1, 2}, {3, 4}}},
      {"# 6 vertices\n1 2\n3 4\n", 6, {{1, 2}, {3, 4}}},
      {"% KONECT\n# 3 vertices, 0 edges\n", 3, {}},
      {"# 4 vertices\n0 1\n", 4, {{1, 2}}},
      {"# 2 vertices\n1 2\n# 9 vertices\n", 2, {{1, 2}}},
      {"# Nodes: 9 Edges: 1\n1 2\n", 2, {{1, 2}}},
  };
  for (const auto& [text, n, edges] : good) {
    SCOPED_TRACE(text);
    const ParsedInstance parsed = parseInstance(text);
    ASSERT_TRUE(parsed.ok()) << parsed.defect.message;
    EXPECT_EQ(parsed.format, InstanceFormat::EdgeList);
    EXPECT_EQ(parsed.n, n);
    EXPECT_EQ(parsed.vertices.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(edgePairs(parsed.edges), edges);
  }
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"# 3 vertices, 1 edges\n1 4\n",
       "(edgelist, line 1 says 3 vertices, the edges reach vertex 4;"},
      {"# 3 vertices\n0 3\n",
       "(edgelist, line 1 says 3 vertices, the edges reach vertex 3 (numbered from 0);"},
      {"# 6 vertices, 3 edges\n1 2\n3 4\n", "(edgelist, line 1 says 3 edges, the file holds 2;"},
      {"# 2000000 vertices\n1 2\n", "(edgelist, number of vertices has to be at most 1000000;"},
  };
  for (const auto& [text, message] : bad) {
    SCOPED_TRACE(text);
    const ParsedInstance parsed = parseInstance(text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.defect.message.rfind("Problems reading input file " + message, 0), 0u)
        << parsed.defect.message;
  }
}

}  // namespace
