// tarnwick-gen: writes a random G(n, p) instance or a coding-theory conflict
// graph to standard output.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "CodingGraph.h"
#include "RandomGraph.h"
#include "result/Version.h"

namespace {

const char* const kUsage =
    "usage: tarnwick-gen n p seed\n"
    "       tarnwick-gen --coding FAMILY N\n"
    "  Writes a graph in the rudy format (\"n m\", then \"u v 1\" per edge) to\n"
    "  standard output. The first form: a random graph G(n, p), each of the\n"
    "  n(n-1)/2 vertex pairs an edge with probability p; the same seed gives the\n"
    "  same graph on every platform.\n"
    "  n: number of vertices, 1 to 100000\n"
    "  p: edge probability, 0 to 1\n"
    "  seed: integer, 0 to 4294967295\n"
    "  The second form: the conflict graph of the binary words of length k\n"
    "  (N = 2^k, 4 to 65536; vertex w + 1 is the word w) for codes correcting\n"
    "  one error of a kind: two words are adjacent when such errors can turn\n"
    "  both into the same received word.\n"
    "  FAMILY: 1dc (one deletion), 2dc (two deletions), 1tc (at most one\n"
    "  transposition of neighbouring bits), 1et (the same, end-around too),\n"
    "  1zc (at most one 1 read as 0)\n"
    "  -h, --help: this text. --version: the version.\n"
    "examples: tarnwick-gen 100 0.15 1 > G_100_015_1.dat\n"
    "          tarnwick-gen --coding 1dc 512 > 1dc.512.dat\n";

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

int writeCodingGraph(const char* family, const char* size) {
  long long n = 0;
  if (!parseInteger(size, 1, 65536, n)) {
    usage(std::string("bad N '") + size + "'");
  }
  std::vector<Edge> edges;
  try {
    edges = codingEdges(family, static_cast<int>(n));
  } catch (const std::invalid_argument& e) {
    usage(e.what());
  }
  writeRudy(std::cout, static_cast<int>(n), edges);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "tarnwick-gen " << tarnwickVersion() << "\n";
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--coding") == 0) {
    if (argc != 4) {
      usage("--coding expects FAMILY and N, got " + std::to_string(argc - 2) + " arguments");
    }
    return writeCodingGraph(argv[2], argv[3]);
  }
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
