#include "SolverOutput.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/Fixtures.h"

namespace solver {

namespace {
constexpr double kTimeoutSeconds = 120.0;
}

Run solveFile(const std::string& program, const std::string& instance, const std::string& prefix,
              int processes, const std::vector<std::string>& extra,
              const std::vector<std::string>& environment) {
  std::vector<std::string> arguments = {program, instance, prefix};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  std::vector<std::string> command = {"env"};
  command.insert(command.end(), environment.begin(), environment.end());
  for (const std::string& word : runner::mpiexec(processes, arguments)) {
    command.push_back(word);
  }
  return {runner::run(command, kTimeoutSeconds), prefix};
}

Run solve(const std::string& program, const Graph& graph, int processes,
          const std::vector<std::string>& extra, const std::vector<std::string>& environment) {
  return solveFile(program, fixtures::writeRudyTempFile(graph), fixtures::freshOutputPrefix(),
                   processes, extra, environment);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::set<std::string> allFilesBeside(const std::string& prefix) {
  std::set<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(prefix).parent_path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::set<std::string> filesBeside(const std::string& prefix) {
  const std::string result = "_result.json";
  std::set<std::string> names;
  for (const std::string& name : allFilesBeside(prefix)) {
    if (name.size() < result.size() ||
        name.compare(name.size() - result.size(), result.size(), result) != 0) {
      names.insert(name);
    }
  }
  return names;
}

std::vector<int> stableSetIn(const std::string& report) {
  std::smatch match;
  std::vector<int> set;
  if (std::regex_search(report, match, std::regex("stable set: \\(([0-9, ]*)\\)"))) {
    std::istringstream in(std::regex_replace(match[1].str(), std::regex(","), " "));
    for (int v = 0; in >> v;) {
      set.push_back(v);
    }
  }
  return set;
}

double numberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
}

}  // namespace solver
