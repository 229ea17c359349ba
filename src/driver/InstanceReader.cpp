/*
 * Reads an edge list with C stdio into vertices numbered from 1 and edges with the smaller
 * endpoint first. Each defect ends the process through one of two helpers, so the code after a
 * check can rely on it. The counts are read first, because they set the vertex list, the number of
 * records and the endpoint range.
 */
#include "driver/InstanceReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

[[noreturn]] void failWithoutErrorFile(const std::string& message) {
  std::cout << message << std::endl;
  std::exit(1);
}

[[noreturn]] void fail(char** argv, const std::string& message) {
  std::cout << message << std::endl;
  outputFile_error(argv, message);
  std::exit(1);
}

// Reads a count as a decimal number; failing that, or on a negative value,
// ends the process with the matching message.
int readCount(char** argv, std::FILE* file, const char* unreadable, const char* negative) {
  int value = 0;
  if (std::fscanf(file, "%d", &value) != 1) {
    fail(argv, unreadable);
  }
  if (value < 0) {
    fail(argv, negative);
  }
  return value;
}

// Ends the process through the helper that leaves the error file alone; `record` counts edges from
// 1 for the message.
void requireEndpoint(int endpoint, int n, int record, const char* which) {
  if (endpoint < 1 || endpoint > n) {
    failWithoutErrorFile("Problems reading input file (edge " + std::to_string(record) + ": " +
                         which + " has to be between 1 and " + std::to_string(n) + ")");
  }
}

}  // namespace

void outputFile_error(char** argv, std::string message) {
  std::ofstream out(std::string(argv[2]) + "_error.txt", std::ios::trunc);
  out << message << "\n";
}

void read_input(char** argv, int& n, int& m, std::vector<Vertex>& vertices,
                std::vector<Edge>& edges) {
  std::FILE* file = std::fopen(argv[1], "r");
  if (file == nullptr) {
    fail(argv, "Problems reading input file (cannot open " + std::string(argv[1]) + ")");
  }
  n = readCount(argv, file, "Problems reading input file (n)",
                "Problems reading input file (number of vertices has to be positive)");
  m = readCount(argv, file, "Problems reading input file (m)",
                "Problems reading input file (number of edges has to be positive)");
  for (int i = 1; i <= n; ++i) {
    vertices.push_back({i, i});
  }
  for (int k = 1; k <= m; ++k) {
    int a = 0;
    int b = 0;
    int weight = 0;
    // The weight is dropped but must be read, or the next record would start at it. A file with
    // fewer than m records fails here.
    if (std::fscanf(file, "%i", &a) != 1 || std::fscanf(file, "%i", &b) != 1 ||
        std::fscanf(file, "%i", &weight) != 1) {
      fail(argv, "Problems reading input file (edges)");
    }
    requireEndpoint(a, n, k, "vertex1");
    requireEndpoint(b, n, k, "vertex2");
    // "7 3" is stored as 3, 7; a repeated edge is stored again.
    edges.push_back({std::min(a, b), std::max(a, b)});
  }
  std::fclose(file);
}
