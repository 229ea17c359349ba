// Every way a run can end, with 2, 3 and 8 processes: the exit status is the
// one for that way out, the run says which way it was (a message or a
// result file), and no process of the job is left running 10 seconds after
// the first one ended.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "JobWatch.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLingerLimitSeconds = 10.0;
constexpr double kTimeoutSeconds = 120.0;
// Open MPI's launcher ends with its own status when it gets the signal
// itself; the rows that signal it only ask for a failure.
constexpr int kAnyFailure = -2;

struct Job {
  std::vector<std::string> command;
  std::string prefix;            // of the solver's files; empty for the pilot
  std::string workingDirectory;  // empty: the test's own
};

// More processes than cores need Open MPI's --oversubscribe; it is given
// always, since ctest runs several jobs side by side.
std::vector<std::string> mpiexec(int processes, const std::vector<std::string>& program) {
  std::vector<std::string> command = {"mpiexec", "--oversubscribe", "-n",
                                      std::to_string(processes)};
  command.insert(command.end(), program.begin(), program.end());
  return command;
}

Job solver(int processes, const std::vector<std::string>& arguments,
           const std::vector<std::string>& environment = {},
           const char* program = TARNWICK_PROGRAM) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> command = {"env"};
  command.insert(command.end(), environment.begin(), environment.end());
  for (const std::string& word : mpiexec(processes, words)) {
    command.push_back(word);
  }
  return {command, arguments.size() > 1 ? arguments[1] : "", ""};
}

Job solverOn(const std::string& contents, int processes,
             const std::vector<std::string>& environment = {},
             const char* program = TARNWICK_PROGRAM) {
  return solver(processes, {fixtures::writeTempFile(contents), fixtures::freshOutputPrefix()},
                environment, program);
}

// A search on the trivial bounds that lasts far longer than any test.
Job endlessSearch(int processes) {
  return solverOn(fixtures::rudyText(fixtures::randomGraph(60, 0.1, 3)), processes, {},
                  TARNWICK_SCRIPTED_PROGRAM);
}

// The pilot in a fresh folder holding `contents` as its instance (no file
// when `contents` is empty).
Job pilotOn(const std::string& contents, int processes) {
  const fs::path folder = fixtures::freshTempPath("pilot");
  fs::create_directories(folder);
  if (!contents.empty()) {
    std::ofstream(folder / "G_100_015_1.dat") << contents;
  }
  return {mpiexec(processes, {TARNWICK_PILOT}), "", folder.string()};
}

struct WayOut {
  std::string name;
  std::function<Job(int processes)> job;
  std::vector<int> processCounts;
  int exitStatus;
  std::string saying;  // on standard output or standard error, or empty
  std::string file;    // the suffix of a file the run leaves beside its prefix, or empty
  jobwatch::Signal signal;
};

const std::vector<int> kCounts = {2, 3, 8};

// The progress table's header: the master has entered its search.
const char* const kSearching = "incumbent";

std::vector<WayOut> waysOut() {
  const std::string optimal = fixtures::rudyText(fixtures::randomGraph(16, 0.3, 2));
  const std::string petersen = fixtures::rudyText(fixtures::petersen());
  const std::string reading = "Problems reading input file ";
  return {
      {"Optimal",
       [=](int p) { return solverOn(optimal, p); },
       kCounts,
       0,
       "SOLUTION: ",
       "_solve_opt.txt",
       {}},
      {"MessageError",
       [](int p) { return solverOn("4 2\n1 2 1\n", p); },
       kCounts,
       1,
       reading + "(edges)",
       "_error.txt",
       {}},
      {"RangeError",
       [](int p) { return solverOn("6 2\n1 2 1\n5 9 1\n", p); },
       kCounts,
       1,
       reading + "(edge 2: vertex2 has to be between 1 and 6)",
       "",
       {}},
      {"MissingFile",
       [](int p) {
         return solver(p, {fixtures::freshTempPath("absent"), fixtures::freshOutputPrefix()});
       },
       kCounts,
       1,
       reading + "(cannot open ",
       "_error.txt",
       {}},
      {"Usage",
       [](int p) { return solver(p, {"only-one"}); },
       kCounts,
       1,
       "usage: tarnwick <instance file> <output prefix>",
       "",
       {}},
      {"OneProcess",
       [=](int p) { return solverOn(optimal, p); },
       {1},
       1,
       "tarnwick needs at least two processes",
       "",
       {}},
      {"TimeLimit",
       [=](int p) {
         // The clock passes the limit at the second branched reply.
         return solverOn(optimal, p, {"TARNWICK_SCRIPTED_CLOCK=0 100 43201"},
                         TARNWICK_SCRIPTED_PROGRAM);
       },
       kCounts,
       0,
       "Time limit 43200 exceeded.",
       "_solve_app.txt",
       {}},
      {"SigtermToRankZero",
       endlessSearch,
       kCounts,
       128 + SIGTERM,
       "",
       "_solve_interrupted.txt",
       {SIGTERM, jobwatch::Target::RankZero, kSearching}},
      {"SigintToRankZero",
       endlessSearch,
       kCounts,
       128 + SIGINT,
       "",
       "_solve_interrupted.txt",
       {SIGINT, jobwatch::Target::RankZero, kSearching}},
      {"SigtermToLauncher",
       endlessSearch,
       kCounts,
       kAnyFailure,
       "",
       "_solve_interrupted.txt",
       {SIGTERM, jobwatch::Target::Launcher, kSearching}},
      {"PilotOptimal",
       [=](int p) { return pilotOn(petersen, p); },
       kCounts,
       0,
       "\nvalue: 4\n",
       "",
       {}},
      {"PilotMissingFile",
       [](int p) { return pilotOn("", p); },
       kCounts,
       1,
       "G_100_015_1.dat cannot be opened",
       "",
       {}},
      {"PilotMalformedFile",
       [](int p) { return pilotOn("4 2\n1 2 1\n", p); },
       kCounts,
       1,
       "G_100_015_1.dat is malformed",
       "",
       {}},
      {"PilotOneProcess",
       [=](int p) { return pilotOn(petersen, p); },
       {1},
       1,
       "at least two processes",
       "",
       {}},
  };
}

struct Case {
  std::size_t row;
  int processes;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << waysOut()[c.row].name << " with " << c.processes << " processes";
}

std::vector<Case> everyCase() {
  std::vector<Case> cases;
  const std::vector<WayOut> rows = waysOut();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (int processes : rows[row].processCounts) {
      cases.push_back({row, processes});
    }
  }
  return cases;
}

class WaysOut : public testing::TestWithParam<Case> {};

TEST_P(WaysOut, EndWithTheirStatusAndLeaveNoProcessBehind) {
  const WayOut way = waysOut()[GetParam().row];
  const Job job = way.job(GetParam().processes);
  const jobwatch::Outcome outcome =
      jobwatch::watch(job.command, kTimeoutSeconds, way.signal, job.workingDirectory);
  const std::string said = outcome.out + outcome.err;
  ASSERT_FALSE(outcome.timedOut) << said;
  if (way.exitStatus == kAnyFailure) {
    EXPECT_NE(outcome.exitStatus, 0) << said;
  } else {
    EXPECT_EQ(outcome.exitStatus, way.exitStatus) << said;
  }
  EXPECT_NE(said.find(way.saying), std::string::npos) << said;
  if (!way.file.empty()) {
    EXPECT_TRUE(fs::exists(job.prefix + way.file)) << said;
  }
  // The launcher and one process per rank.
  EXPECT_GE(outcome.processesSeen, GetParam().processes + 1);
  EXPECT_LE(outcome.lingerSeconds, kLingerLimitSeconds);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, WaysOut, testing::ValuesIn(everyCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return waysOut()[info.param.row].name + "With" +
                                  std::to_string(info.param.processes);
                         });

}  // namespace
