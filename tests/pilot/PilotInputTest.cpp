#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pilot/PilotInput.h"
#include "support/Fixtures.h"

namespace {

struct Read {
  int status = 0;
  int n = -1;
  int m = -1;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::string error;
};

Read readFrom(const std::string& path) {
  Read r;
  r.status = readInstance(path, r.n, r.m, r.vertices, r.edges, r.error);
  return r;
}

TEST(PilotInput, ReadsVerticesAndEdgesSmallerEndpointFirst) {
  // Any whitespace separates the numbers; records accept hexadecimal and the
  // weight is ignored; text after the last record is not read.
  const Read r = readFrom(fixtures::writeTempFile("4 3\n2 1 5   3\n0x4 7\n\n1 4 0 trailing"));
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.n, 4);
  EXPECT_EQ(r.m, 3);
  ASSERT_EQ(r.vertices.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.vertices[i].globalNumber, i + 1);
    EXPECT_EQ(r.vertices[i].localNumber, i + 1);
  }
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

TEST(PilotInput, EveryDefectIsRefusedWithTheFileAndTheReason) {
  const std::vector<Defect> defects = {
      {"", "the vertex count is missing or negative"},
      {"ten 3", "the vertex count is missing or negative"},
      {"-1 0", "the vertex count is missing or negative"},
      {"3", "the edge count is missing or negative"},
      {"3 -2", "the edge count is missing or negative"},
      {"3 2\n1 2 1\n", "edge record 2 of 2 is missing or incomplete"},
      {"3 1\n1 2", "edge record 1 of 1 is missing or incomplete"},
      {"3 1\n1 x 1", "edge record 1 of 1 is missing or incomplete"},
      {"3 1\n0 2 1", "edge record 1 (0, 2) has an endpoint outside 1..3"},
      {"3 2\n1 2 1\n2 4 1", "edge record 2 (2, 4) has an endpoint outside 1..3"},
  };
  for (const Defect& defect : defects) {
    const std::string path = fixtures::writeTempFile(defect.contents);
    const Read r = readFrom(path);
    EXPECT_EQ(r.status, -1) << defect.contents;
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("is malformed: " + defect.reason), std::string::npos) << r.error;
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
