#include "pilot/PilotInput.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

const char* const kPilotInstanceFile = "G_100_015_1.dat";

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Counts are decimal; the edge records accept any base ("%i"), as in the
// solver's own reader, so both programs read the same files.
bool readCount(std::FILE* file, int& value) {
  return std::fscanf(file, "%d", &value) == 1 && value >= 0;
}

bool readRecord(std::FILE* file, int& a, int& b) {
  int weight = 0;
  return std::fscanf(file, "%i", &a) == 1 && std::fscanf(file, "%i", &b) == 1 &&
         std::fscanf(file, "%i", &weight) == 1;
}

int fail(const std::string& path, const std::string& defect, std::string& error) {
  error = "tarnwick-pilot: " + path + " " + defect;
  return -1;
}

}  // namespace

int readInstance(const std::string& path, int& n, int& m, std::vector<Vertex>& vertices,
                 std::vector<Edge>& edges, std::string& error) {
  if (!vertices.empty() || !edges.empty()) {
    throw std::invalid_argument("vertices and edges must be empty");
  }
  File file(std::fopen(path.c_str(), "r"), &std::fclose);
  if (!file) {
    return fail(path, "cannot be opened (it must be in the working directory)", error);
  }
  if (!readCount(file.get(), n)) {
    return fail(path, "is malformed: the vertex count is missing or negative", error);
  }
  if (!readCount(file.get(), m)) {
    return fail(path, "is malformed: the edge count is missing or negative", error);
  }
  for (int k = 1; k <= m; ++k) {
    int a = 0;
    int b = 0;
    if (!readRecord(file.get(), a, b)) {
      return fail(path,
                  "is malformed: edge record " + std::to_string(k) + " of " + std::to_string(m) +
                      " is missing or incomplete",
                  error);
    }
    if (std::min(a, b) < 1 || std::max(a, b) > n) {
      return fail(path,
                  "is malformed: edge record " + std::to_string(k) + " (" + std::to_string(a) +
                      ", " + std::to_string(b) + ") has an endpoint outside 1.." +
                      std::to_string(n),
                  error);
    }
    edges.push_back({std::min(a, b), std::max(a, b)});
  }
  for (int i = 1; i <= n; ++i) {
    vertices.push_back({i, i});
  }
  return 0;
}

int read_input(int& n, int& m, std::vector<Vertex>& vertices, std::vector<Edge>& edges,
               std::string& error) {
  return readInstance(kPilotInstanceFile, n, m, vertices, edges, error);
}
