#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "graph/Graph.h"
#include "support/ProcessRunner.h"

// Runs a solver program on a graph and reads what it reports.
namespace solver {

struct Run {
  runner::Result result;
  std::string prefix;  // "<fresh directory>/run"
};

// `mpiexec -n processes program <graph file> <prefix> extra...`, with
// `environment` ("NAME=value" words) set for the job.
Run solve(const std::string& program, const Graph& graph, int processes,
          const std::vector<std::string>& extra = {},
          const std::vector<std::string>& environment = {});
Run solveFile(const std::string& program, const std::string& instance, const std::string& prefix,
              int processes, const std::vector<std::string>& extra = {},
              const std::vector<std::string>& environment = {});
// The command line that solveFile runs, for a job started in the background.
std::vector<std::string> solveCommand(const std::string& program, const std::string& instance,
                                      const std::string& prefix, int processes,
                                      const std::vector<std::string>& extra = {},
                                      const std::vector<std::string>& environment = {});

using fixtures::readFile;
// Names of the report files in the directory of `prefix`: every file but the
// machine-readable results ("..._result.json"), which are written at every
// end of a run and checked by tests of their own.
std::set<std::string> filesBeside(const std::string& prefix);
// Every file in the directory of `prefix`.
std::set<std::string> allFilesBeside(const std::string& prefix);
// The numbers of the "stable set: (...)" line.
std::vector<int> stableSetIn(const std::string& report);
// The number that follows the first `label` in `text`; -1 when absent.
double numberAfter(const std::string& text, const std::string& label);

// The JSON file at `path`, read by a strict parser (python3's, refusing
// NaN, infinities, invalid UTF-8 and repeated keys) and flattened: one entry
// per leaf, nested keys joined by ".", lists of numbers as the numbers
// separated by blanks, strings as they are, everything else as JSON. Empty
// when the file is missing or not valid JSON.
std::map<std::string, std::string> readJson(const std::string& path);
// The numbers of a flattened list.
std::vector<int> numbersIn(const std::string& list);

// The incumbent values of the rows of the progress table, in order.
std::vector<int> incumbentsInProgressTable(const std::string& err);

}  // namespace solver
