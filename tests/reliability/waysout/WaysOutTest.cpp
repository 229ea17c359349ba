// Every way a run can end, with 2, 3 and 8 processes: the exit status is the
// one for that way out, the run says which way it was (a message or a
// result file), and no process of the job is left running 10 seconds after
// the first one ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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
             const char* program = TARNWICK_PROGRAM, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> arguments = {fixtures::writeTempFile(contents),
                                        fixtures::freshOutputPrefix()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return solver(processes, arguments, environment, program);
}

const std::vector<std::string> kQuiet = {"--quiet"};

// A search on the trivial bounds that lasts far longer than any test.
Job endlessSearch(int processes, const char* program = TARNWICK_SCRIPTED_PROGRAM,
                  const std::vector<std::string>& extra = {}) {
  return solverOn(fixtures::rudyText(fixtures::randomGraph(60, 0.1, 3)), processes, {}, program,
                  extra);
}

// A clique instance of 1000 vertices whose complement has 499,499 edges, so
// that its lists take about 2 MB, on the program whose ranks named by `cap`
// cannot allocate more than 1 MB at once.
Job cappedClique(int processes, const std::string& cap) {
  return solverOn("1000 1\n1 2 1\n", processes, {"TARNWICK_ALLOCATION_CAP=" + cap + " 1000000"},
                  TARNWICK_CAPPED_PROGRAM, {"--clique", "--local-search=0", "--quiet"});
}

// The solver on a FIFO as its instance. With `partialContents`, a writer
// opens the FIFO, writes them and then stays silent with the FIFO open for
// as long as the test runs; without, nobody ever opens it for writing.
Job solverOnFifo(int processes, const std::string& partialContents = "") {
  const std::string fifo = fixtures::freshTempPath("fifo");
  if (mkfifo(fifo.c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo " << fifo;
  }
  if (!partialContents.empty()) {
    std::thread([fifo, partialContents] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd >= 0 && write(fd, partialContents.data(), partialContents.size()) < 0) {
        close(fd);
      }
    }).detach();
  }
  return solver(processes, {fifo, fixtures::freshOutputPrefix()});
}

const char* const kDirectory = "a directory";

// The pilot in a fresh folder holding `contents` as its instance (no file
// when `contents` is empty, a directory in its place for kDirectory).
Job pilotOn(const std::string& contents, int processes) {
  const fs::path folder = fixtures::freshTempPath("pilot");
  fs::create_directories(folder);
  if (contents == kDirectory) {
    fs::create_directory(folder / "G_100_015_1.dat");
  } else if (!contents.empty()) {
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
  std::string fileHolds;  // text the file holds; empty: not looked at
  // The longest the process that gets the signal may take to end; 0: any.
  double endsWithinSeconds = 0.0;
  // The status of the one result line on standard error, which every run
  // that is not refused ends with once its instance is read, also a quiet
  // one; empty: not looked at.
  std::string resultStatus;
};

const std::vector<int> kCounts = {2, 3, 8};
const std::vector<int> kFewCounts = {2, 3};
// Long enough for MPI to start on a loaded machine, so that the signal finds
// the master reading its instance.
constexpr double kStartUpSeconds = 1.5;
// Long enough for a quiet run (no table to wait for) to be in its search.
constexpr double kSearchingSeconds = 5.0;
constexpr double kStopSeconds = 2.0;
const char* const kFailedJson = "\"status\": \"FAILED\"";

// The progress table's header: the master has entered its search.
const char* const kSearching = "incumbent";

std::vector<WayOut> waysOut() {
  const std::string optimal = fixtures::rudyText(fixtures::randomGraph(16, 0.3, 2));
  const std::string petersen = fixtures::rudyText(fixtures::petersen());
  const std::string reading = "Problems reading input file ";
  return {
      {"Optimal",
       [=](int p) { return solverOn(optimal, p, {}, TARNWICK_PROGRAM, kQuiet); },
       kCounts,
       0,
       "SOLUTION: ",
       "_solve_opt.txt",
       {},
       "",
       0.0,
       "OPTIMAL"},
      {"MessageError",
       [](int p) { return solverOn("4 2\n1 2 1\n", p); },
       kCounts,
       1,
       reading + "(edges)",
       "_error.txt",
       {},
       "",
       0.0},
      {"RangeError",
       [](int p) { return solverOn("6 2\n1 2 1\n5 9 1\n", p); },
       kCounts,
       1,
       reading + "(edge 2: vertex2 has to be between 1 and 6)",
       "_error.txt",
       {},
       "",
       0.0},
      {"MissingFile",
       [](int p) {
         return solver(p, {fixtures::freshTempPath("absent"), fixtures::freshOutputPrefix()});
       },
       kCounts,
       1,
       reading + "(cannot open ",
       "_error.txt",
       {},
       "",
       0.0},
      {"Usage",
       [](int p) { return solver(p, {"only-one"}); },
       kCounts,
       1,
       "usage: tarnwick <instance file> <output prefix>",
       "",
       {},
       "",
       0.0},
      {"OneProcess",
       [=](int p) { return solverOn(optimal, p); },
       {1},
       1,
       "tarnwick needs at least two processes",
       "",
       {},
       "",
       0.0},
      {"TimeLimit",
       [=](int p) {
         // The clock passes the limit at the second branched reply.
         return solverOn(optimal, p, {"TARNWICK_SCRIPTED_CLOCK=0 100 43201"},
                         TARNWICK_SCRIPTED_PROGRAM, kQuiet);
       },
       kCounts,
       2,
       "Time limit 43200 exceeded.",
       "_solve_app.txt",
       {},
       "",
       0.0,
       "TIME_LIMIT"},
      {"NodeLimit",
       [](int p) { return endlessSearch(p, TARNWICK_SCRIPTED_PROGRAM, {"--node-limit=5"}); },
       kCounts,
       2,
       "Node limit 5 reached.",
       "_solve_app.txt",
       {},
       "",
       0.0,
       "NODE_LIMIT"},
      {"SigtermToRankZero",
       [](int p) { return endlessSearch(p); },
       kCounts,
       128 + SIGTERM,
       "",
       "_solve_interrupted.txt",
       {SIGTERM, jobwatch::Target::RankZero, kSearching},
       "",
       0.0,
       "INTERRUPTED"},
      {"QuietSigtermToRankZero",
       [](int p) { return endlessSearch(p, TARNWICK_SCRIPTED_PROGRAM, kQuiet); },
       kFewCounts,
       128 + SIGTERM,
       "",
       "_solve_interrupted.txt",
       {SIGTERM, jobwatch::Target::RankZero, "", kSearchingSeconds},
       "",
       0.0,
       "INTERRUPTED"},
      {"SigintToRankZero",
       [](int p) { return endlessSearch(p); },
       kCounts,
       128 + SIGINT,
       "",
       "_solve_interrupted.txt",
       {SIGINT, jobwatch::Target::RankZero, kSearching},
       "",
       0.0},
      {"SigtermToLauncher",
       [](int p) { return endlessSearch(p); },
       kCounts,
       kAnyFailure,
       "",
       "_solve_interrupted.txt",
       {SIGTERM, jobwatch::Target::Launcher, kSearching},
       "",
       0.0},
      {"DirectoryAsInstance",
       [](int p) {
         const std::string directory = fixtures::freshTempPath("directory");
         fs::create_directory(directory);
         return solver(p, {directory, fixtures::freshOutputPrefix()});
       },
       kFewCounts,
       1,
       reading + "(cannot open ",
       "_error.txt",
       {},
       "",
       0.0},
      {"PrefixUnderARegularFile",
       [=](int p) {
         return solver(p, {fixtures::writeTempFile(optimal), fixtures::writeTempFile("") + "/run"});
       },
       kFewCounts,
       1,
       "tarnwick: cannot write the result files under ",
       "",
       {},
       "",
       0.0},
      {"StopWhileOpeningAFifoNobodyWrites",
       [](int p) { return solverOnFifo(p); },
       kFewCounts,
       128 + SIGTERM,
       "before the instance was read; no result",
       "",
       {SIGTERM, jobwatch::Target::RankZero, "", kStartUpSeconds},
       "",
       kStopSeconds},
      {"StopWhileReadingASilentFifo",
       [](int p) { return solverOnFifo(p, "40 3\n1 2 1\n"); },
       kFewCounts,
       128 + SIGINT,
       "tarnwick: stopped by signal 2 before the instance was read; no result",
       "",
       {SIGINT, jobwatch::Target::RankZero, "", kStartUpSeconds},
       "",
       kStopSeconds},
      {"WorkerKilled",
       [](int p) { return endlessSearch(p); },
       {3},
       kAnyFailure,
       "has died; the run ends FAILED",
       "_result.json",
       {SIGKILL, jobwatch::Target::RankOne, kSearching},
       kFailedJson,
       0.0,
       "FAILED"},
      {"WorkerOutOfMemory",
       [](int p) { return endlessSearch(p, TARNWICK_THROWING_PROGRAM, kQuiet); },
       kFewCounts,
       4,
       "failed: out of memory (std::bad_alloc) on a node of ",
       "_result.json",
       {},
       kFailedJson,
       0.0,
       "FAILED"},
      {"WorkerCannotHoldTheInstance",
       [](int p) { return cappedClique(p, "workers"); },
       kFewCounts,
       4,
       "failed: out of memory (std::bad_alloc) holding the instance (1000 vertices, 499499 "
       "edges); the run ends FAILED",
       "_result.json",
       {},
       kFailedJson,
       0.0,
       "FAILED"},
      {"MasterOutOfMemory",
       [](int p) { return cappedClique(p, "master"); },
       kFewCounts,
       1,
       "tarnwick: out of memory (std::bad_alloc) on the master while reading the instance, before "
       "the search",
       "",
       {},
       "",
       0.0},
      {"PilotOptimal",
       [=](int p) { return pilotOn(petersen, p); },
       kCounts,
       0,
       "\nvalue: 4\n",
       "",
       {},
       "",
       0.0},
      {"PilotMissingFile",
       [](int p) { return pilotOn("", p); },
       kCounts,
       1,
       "G_100_015_1.dat cannot be opened",
       "",
       {},
       "",
       0.0},
      {"PilotMalformedFile",
       [](int p) { return pilotOn("4 2\n1 2 1\n", p); },
       kCounts,
       1,
       "G_100_015_1.dat is malformed",
       "",
       {},
       "",
       0.0},
      {"PilotDirectoryAsInstance",
       [](int p) { return pilotOn(kDirectory, p); },
       kFewCounts,
       1,
       "G_100_015_1.dat cannot be opened",
       "",
       {},
       "",
       0.0},
      {"PilotOneProcess",
       [=](int p) { return pilotOn(petersen, p); },
       {1},
       1,
       "at least two processes",
       "",
       {},
       "",
       0.0},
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
  if (!way.fileHolds.empty()) {
    const std::string contents = fixtures::readFile(job.prefix + way.file);
    EXPECT_NE(contents.find(way.fileHolds), std::string::npos) << contents;
  }
  if (way.endsWithinSeconds > 0.0) {
    EXPECT_GE(outcome.signalledEndedAfterSeconds, 0.0) << said;
    EXPECT_LE(outcome.signalledEndedAfterSeconds, way.endsWithinSeconds) << said;
  }
  if (!way.resultStatus.empty()) {
    EXPECT_EQ(fixtures::occurrences(outcome.err, "result: " + way.resultStatus + "  value "), 1)
        << outcome.err;
  }
  // Only a proven optimum (status 0) is called one, in any case, anywhere on
  // the console: every other way out is a limit, a stop, a failure or a
  // refusal.
  if (way.exitStatus != 0) {
    std::string lower = said;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(lower.find("optimal"), std::string::npos) << said;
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
