// tarnwick-convert: writes an instance file in any of the formats the
// reader reads, optionally as its complement graph.

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "graph/EdgeLists.h"
#include "instance/InstanceReader.h"
#include "instance/InstanceWriter.h"
#include "result/Version.h"

namespace {

const char* const kUsage =
    "usage: tarnwick-convert [--complement] [--format FORMAT] [--to FORMAT] input [output]\n"
    "  Reads an instance file in any format the solver reads (told from the file, or\n"
    "  the one --format names) and writes it in the format of --to (default rudy:\n"
    "  \"n m\", then \"u v 1\" per edge) to output, or to standard output without one.\n"
    "  Every edge is written once, smaller endpoint first, in increasing order:\n"
    "  repeated edges and loops are dropped. FORMAT is rudy, dimacs, edgelist, metis\n"
    "  or mtx.\n"
    "  --complement: write the complement graph instead, every pair u < v that is\n"
    "  not an edge. The stable sets of the complement are the cliques of the input,\n"
    "  so a DIMACS clique instance becomes a stable set instance.\n"
    "  -h, --help: this text. --version: the version.\n"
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
  std::optional<InstanceFormat> from;
  InstanceFormat to = InstanceFormat::Rudy;
  std::vector<std::string> files;
};

InstanceFormat formatNamed(const std::string& option, const char* name) {
  if (name == nullptr) usage("option '" + option + "' needs a value");
  const std::optional<InstanceFormat> format = instanceFormatNamed(name);
  if (!format) usage("option '" + option + "': unknown format '" + name + "'");
  return *format;
}

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--complement") {
      arguments.complement = true;
    } else if (argument == "-h" || argument == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else if (argument == "--version") {
      std::cout << "tarnwick-convert " << tarnwickVersion() << "\n";
      std::exit(0);
    } else if (argument == "--format") {
      arguments.from = formatNamed(argument, argv[++i]);
    } else if (argument == "--to") {
      arguments.to = formatNamed(argument, argv[++i]);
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

ParsedInstance readInstance(const std::string& path, std::optional<InstanceFormat> format) {
  InstanceFile file = readInstanceFile(path, {}, {format, false});
  if (file.status == InstanceFileStatus::CannotOpen) failure("cannot open " + path);
  if (file.status != InstanceFileStatus::Read) failure(path + ": " + file.message);
  for (const std::string& warning : file.parsed.warnings) {
    std::cerr << "tarnwick-convert: warning: " << path << ": " << warning << "\n";
  }
  return std::move(file.parsed);
}

void write(std::ostream& out, const ParsedInstance& instance, const Arguments& arguments) {
  const std::vector<Edge> simple = simpleEdges(instance.edges);
  if (!arguments.complement) {
    writeInstance(out, arguments.to, instance.n, simple);
    return;
  }
  if (complementEdgeCount(instance.n, static_cast<long long>(simple.size())) > INT_MAX) {
    failure("the complement has more edges than an instance file can hold");
  }
  writeInstance(out, arguments.to, instance.n, complementEdges(instance.n, simple));
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parseArguments(argc, argv);
  const ParsedInstance instance = readInstance(arguments.files[0], arguments.from);
  if (arguments.files.size() == 1) {
    write(std::cout, instance, arguments);
    std::cout.flush();
    if (!std::cout) failure("cannot write the standard output");
    return 0;
  }
  std::ofstream out(arguments.files[1], std::ios::trunc);
  if (!out.is_open()) failure("cannot write " + arguments.files[1]);
  write(out, instance, arguments);
  out.close();
  // What was written may be cut short: the message says the file is no result.
  if (!out) failure("cannot write " + arguments.files[1] + " (it is incomplete)");
  return 0;
}
