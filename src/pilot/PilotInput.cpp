#include "pilot/PilotInput.h"

#include <stdexcept>

#include "instance/InstanceReader.h"

const char* const kPilotInstanceFile = "G_100_015_1.dat";

namespace {

int fail(const std::string& path, const std::string& defect, std::string& error) {
  error = "tarnwick-pilot: " + path + " " + defect;
  return -1;
}

}  // namespace

int readInstance(const std::string& path, int& n, int& m, std::vector<Vertex>& vertices,
                 std::vector<Edge>& edges, std::string& error, const InstanceReading& reading) {
  if (!vertices.empty() || !edges.empty()) {
    throw std::invalid_argument("vertices and edges must be empty");
  }
  // The solver's reader, so that both programs read the same files.
  InstanceFile file = readInstanceFile(path, {}, reading);
  if (file.status == InstanceFileStatus::CannotOpen) {
    return fail(path, "cannot be opened (it must be in the working directory)", error);
  }
  if (file.status != InstanceFileStatus::Read) {
    return fail(path, "is malformed: " + file.message, error);
  }
  ParsedInstance& parsed = file.parsed;
  n = parsed.n;
  m = parsed.m;
  vertices = std::move(parsed.vertices);
  edges = std::move(parsed.edges);
  return 0;
}

int read_input(int& n, int& m, std::vector<Vertex>& vertices, std::vector<Edge>& edges,
               std::string& error) {
  return readInstance(kPilotInstanceFile, n, m, vertices, edges, error);
}
