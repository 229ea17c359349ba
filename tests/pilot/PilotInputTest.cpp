/*
 * Runs readInstance on small temporary files and on an absent path, covering accepted layouts,
 * malformed contents and a file that cannot be opened. The tests go through readFrom, which
 * gathers the status and the output arguments into one Read. Status 0 stands for an accepted
 * instance and -1 for a refused one, whose error text is then checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pilot/PilotInput.h"
#include "support/Fixtures.h"

namespace {

struct Read {
  int status = 0;
  // Starts at -1 so that a count left unset cannot pass for a real 0.
  int n = -1;
  int m = -1;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::string error;
};

Read readFrom(const std::string& path, const InstanceReading& reading = {}) {
  Read r;
  r.status = readInstance(path, r.n, r.m, r.vertices, r.edges, r.error, reading);
  return r;
}

TEST(PilotInput, ReadsVerticesAndEdgesSmallerEndpointFirst) {
  // Named as rudy, any whitespace separates the numbers; records accept
  // hexadecimal and the weight is ignored; text after the last record is not
  // read. Told from the content, such a file is refused, as the solver
  // refuses it.
  const std::string path = fixtures::writeTempFile("4 3\n2 1 5   3\n0x4 7\n\n1 4 0 trailing");
  const Read told = readFrom(path);
  EXPECT_EQ(told.status, -1);
  EXPECT_NE(told.error.find("not laid out as rudy"), std::string::npos) << told.error;
  const Read r = readFrom(path, {InstanceFormat::Rudy, false});
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.n, 4);
  EXPECT_EQ(r.m, 3);
  // Stops the test on a wrong size, since the loop below indexes four elements.
  ASSERT_EQ(r.vertices.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.vertices[i].globalNumber, i + 1);
    EXPECT_EQ(r.vertices[i].localNumber, i + 1);
  }
  // After the header 4 3, the numbers group in threes across line breaks: 2 1 5 gives {1, 2}, 3
  // 0x4 7 gives {3, 4} and 1 4 0 gives {1, 4}.
  const std::vector<std::pair<int, int>> expected = {{1, 2}, {3, 4}, {1, 4}};
  ASSERT_EQ(r.edges.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(r.edges[k].vertex1, expected[k].first);
    EXPECT_EQ(r.edges[k].vertex2, expected[k].second);
  }
}

TEST(PilotInput, EmptyGraphIsAccepted) {
  const Read r = readFrom(fixtures::writeTempFile("0 0\n"));
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_TRUE(r.vertices.empty());
  EXPECT_TRUE(r.edges.empty());
}

struct Defect {
  std::string contents;
  std::string reason;
};

TEST(PilotInput, MalformedFileIsRefusedWithTheFileAndTheReason) {
  // The third entry promises two edges but ends after one; in the last, edge 2 names vertex 4
  // although n is 3.
  const std::vector<Defect> defects = {
      {"", "Problems reading input file (n)"},
      {"3 -2", "Problems reading input file (number of edges has to be positive)"},
      {"3 2\n1 2 1\n", "Problems reading input file (edges)"},
      {"3 2\n1 2 1\n2 4 1",
       "Problems reading input file (edge 2: vertex2 has to be between 1 and 3)"},
  };
  for (const Defect& defect : defects) {
    const std::string path = fixtures::writeTempFile(defect.contents);
    const Read r = readFrom(path);
    EXPECT_EQ(r.status, -1) << defect.contents;
    // Compares the whole message, so any rewording in the reader must be repeated here.
    EXPECT_EQ(r.error, "tarnwick-pilot: " + path + " is malformed: " + defect.reason);
  }
}

TEST(PilotInput, MissingFileIsRefusedWithItsName) {
  const std::string path = fixtures::freshTempPath("absent");
  const Read r = readFrom(path);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.error,
            "tarnwick-pilot: " + path + " cannot be opened (it must be in the working directory)");
}

}  // namespace
