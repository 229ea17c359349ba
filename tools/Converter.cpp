// tarnwick-convert: writes an instance file in the rudy format, optionally
// as its complement graph.

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "RudyFormat.h"
#include "graph/EdgeLists.h"
#include "instance/InstanceReader.h"

namespace {

const char* const kUsage =
    "usage: tarnwick-convert [--complement] input [output]\n"
    "  Reads an instance file (DIMACS: \"p edge n m\" and \"e u v\" lines, or the rudy\n"
    "  format) and writes it in the rudy format (\"n m\", then \"u v 1\" per edge) to\n"
    "  output, or to standard output without one. Every edge is written once, smaller\n"
    "  endpoint first, in increasing order: repeated edges and loops are dropped.\n"
    "  --complement: write the complement graph instead, every pair u < v that is\n"
    "  not an edge. The stable sets of the complement are the cliques of the input,\n"
    "  so a DIMACS clique instance becomes a stable set instance.\n"
    "example: tarnwick-convert --complement brock200_1.clq brock200_1_complement.dat\n";

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "tarnwick-convert: " << problem << "\n" << kUsage;
  std::exit(1);
}

[[noreturn]] void failure(const std::string& problem) {
  std::cerr << "tarnwick-convert: " << problem << "\n";
  std::exit(1);
}

struct Arguments {
  bool complement = false;
  std::vector<std::string> files;
};

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--complement") {
      arguments.complement = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      usage("unknown option '" + argument + "'");
    } else {
      arguments.files.push_back(argument);
    }
  }
  if (arguments.files.empty() || arguments.files.size() > 2) {
    usage("expected an input file and at most one output file");
  }
  return arguments;
}

ParsedInstance readInstance(const std::string& path) {
  InstanceFile file = readInstanceFile(path);
  if (file.status == InstanceFileStatus::CannotOpen) failure("cannot open " + path);
  if (file.status != InstanceFileStatus::Read) failure(path + ": " + file.message);
  return std::move(file.parsed);
}

void write(std::ostream& out, const ParsedInstance& instance, bool complement) {
  const std::vector<Edge> simple = simpleEdges(instance.edges);
  if (!complement) {
    writeRudy(out, instance.n, simple);
    return;
  }
  if (complementEdgeCount(instance.n, static_cast<long long>(simple.size())) > INT_MAX) {
    failure("the complement has more edges than an instance file can hold");
  }
  writeRudy(out, instance.n, complementEdges(instance.n, simple));
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parseArguments(argc, argv);
  const ParsedInstance instance = readInstance(arguments.files[0]);
  if (arguments.files.size() == 1) {
    write(std::cout, instance, arguments.complement);
    std::cout.flush();
    if (!std::cout) failure("cannot write the standard output");
    return 0;
  }
  std::ofstream out(arguments.files[1], std::ios::trunc);
  if (!out.is_open()) failure("cannot write " + arguments.files[1]);
  write(out, instance, arguments.complement);
  out.close();
  // What was written may be cut short: the message says the file is no result.
  if (!out) failure("cannot write " + arguments.files[1] + " (it is incomplete)");
  return 0;
}
