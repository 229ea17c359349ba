/*
 * Starts a solver under mpiexec and turns its output into values that tests can compare. A graph
 * goes from solve, which writes it to a file, through solveFile and solveCommand to the process
 * runner. The prefix is returned with the result, so that the caller can find the report files.
 * The text readers answer missing content with an empty container or -1, which callers have to
 * check for.
 */
#include "SolverOutput.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/Fixtures.h"

namespace solver {

namespace {

constexpr double kTimeoutSeconds = 120.0;

// Python calls refuse for NaN and the infinities, and unique sees the pairs before a dict would
// drop repeated keys. For example {"a": {"b": 3}, "c": [2, 4]} prints a.b and 3, then c and 2 4,
// with a tab after the key. The test on type(v) keeps out booleans, which isinstance would count
// as int.
const char* const kFlattenJson = R"(
import json, sys

def refuse(what):
    raise ValueError(what)

def unique(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        refuse("repeated key")
    return dict(pairs)

def flatten(prefix, value):
    if isinstance(value, dict):
        for key, member in value.items():
            flatten(prefix + key + ".", member)
        return
    if isinstance(value, str):
        text = value
    elif isinstance(value, list) and all(type(v) is int for v in value):
        text = " ".join(str(v) for v in value)
    else:
        text = json.dumps(value)
    print(prefix[:-1] + "	" + text)

with open(sys.argv[1], encoding="utf-8") as f:
    flatten("", json.load(f, parse_constant=refuse, object_pairs_hook=unique))
)";

}  // namespace

std::vector<std::string> solveCommand(const std::string& program, const std::string& instance,
                                      const std::string& prefix, int processes,
                                      const std::vector<std::string>& extra,
                                      const std::vector<std::string>& environment) {
  std::vector<std::string> arguments = {program, instance, prefix};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  // The variables have to precede the launcher: env takes NAME=value words up to the first other
  // word and runs the rest as the command.
  std::vector<std::string> command = {"env"};
  command.insert(command.end(), environment.begin(), environment.end());
  for (const std::string& word : runner::mpiexec(processes, arguments)) {
    command.push_back(word);
  }
  return command;
}

Run solveFile(const std::string& program, const std::string& instance, const std::string& prefix,
              int processes, const std::vector<std::string>& extra,
              const std::vector<std::string>& environment) {
  return {runner::run(solveCommand(program, instance, prefix, processes, extra, environment),
                      kTimeoutSeconds),
          prefix};
}

Run solve(const std::string& program, const Graph& graph, int processes,
          const std::vector<std::string>& extra, const std::vector<std::string>& environment) {
  // A fresh prefix for each call keeps the files of one run out of the listings of another.
  return solveFile(program, fixtures::writeRudyTempFile(graph), fixtures::freshOutputPrefix(),
                   processes, extra, environment);
}

std::set<std::string> allFilesBeside(const std::string& prefix) {
  std::set<std::string> names;
  // The prefix needs an existing directory part; without one the iterator throws.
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
    // The length is tested first because the unsigned difference would wrap for a name shorter
    // than the suffix, and compare would throw.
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
    // Reading an int stops at a comma, so commas become blanks first: "2, 4" gives 2 and 4.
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

std::map<std::string, std::string> readJson(const std::string& path) {
  const runner::Result parsed = runner::run({"python3", "-c", kFlattenJson, path}, 30.0);
  std::map<std::string, std::string> entries;
  if (parsed.exitStatus != 0) {
    return entries;
  }
  std::istringstream lines(parsed.out);
  for (std::string line; std::getline(lines, line);) {
    // Only the first tab separates key and value, so a tab inside a string value is kept.
    const std::size_t tab = line.find('\t');
    entries[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return entries;
}

std::vector<int> numbersIn(const std::string& list) {
  std::istringstream in(list);
  std::vector<int> numbers;
  for (int v = 0; in >> v;) {
    numbers.push_back(v);
  }
  return numbers;
}

// The whole line has to match, which skips headings and messages on the same stream. The row "*
// 1.5s 7 3 2 2 12 13.4 8%" gives 12.
std::vector<int> incumbentsInProgressTable(const std::string& err) {
  // A row: an optional "*", the seconds with "s", then created, pruned,
  // open, busy, the incumbent value, the best bound and the gap.
  const std::regex row(
      R"(^\*? *[0-9.]+s +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ +([0-9]+) +[0-9.]+ +\S+$)");
  std::vector<int> values;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row)) {
      values.push_back(std::stoi(match[1].str()));
    }
  }
  return values;
}

}  // namespace solver
