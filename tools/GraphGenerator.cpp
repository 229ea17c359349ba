// tarnwick-gen: writes a random G(n, p) instance to standard output.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "RandomGraph.h"

namespace {

const char* const kUsage =
    "usage: tarnwick-gen n p seed\n"
    "  Writes a random graph G(n, p) in the rudy format (\"n m\", then \"u v 1\" per\n"
    "  edge) to standard output: each of the n(n-1)/2 vertex pairs is an edge with\n"
    "  probability p. The same seed gives the same graph on every platform.\n"
    "  n: number of vertices, 1 to 100000\n"
    "  p: edge probability, 0 to 1\n"
    "  seed: integer, 0 to 4294967295\n"
    "example: tarnwick-gen 100 0.15 1 > G_100_015_1.dat\n";

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "tarnwick-gen: " << problem << "\n" << kUsage;
  std::exit(1);
}

bool parseInteger(const char* text, long long low, long long high, long long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

bool parseProbability(const char* text, double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && value >= 0.0 && value <= 1.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    usage("expected 3 arguments, got " + std::to_string(argc - 1));
  }
  long long n = 0;
  double p = 0.0;
  long long seed = 0;
  if (!parseInteger(argv[1], 1, 100000, n)) {
    usage(std::string("bad n '") + argv[1] + "'");
  }
  if (!parseProbability(argv[2], p)) {
    usage(std::string("bad p '") + argv[2] + "'");
  }
  if (!parseInteger(argv[3], 0, 4294967295LL, seed)) {
    usage(std::string("bad seed '") + argv[3] + "'");
  }
  const int vertices = static_cast<int>(n);
  writeRudy(std::cout, vertices, randomEdges(vertices, p, static_cast<std::uint32_t>(seed)));
  std::cout.flush();
  return std::cout ? 0 : 1;
}
