// The checks and writes of the files beside the output prefix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "result/AtomicFile.h"
#include "result/OutputFiles.h"
#include "result/PrefixLock.h"
#include "run/ProgramName.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::readFile;

// Checks, on real files in fresh temporary places, how a run guards the files named after its
// output prefix: whether the prefix is usable, what an earlier run left, whether the instance
// would be overwritten, who holds the lock, and what a failed write leaves behind. Most of the
// functions under test answer with a string that is empty on success and otherwise holds the
// message, so the tests search that text for its telling parts. Two parameterised suites run one
// test body over a table of cases. The tests that lower the file-size limit or rename the program
// put that process-wide state back for those that follow.
struct PrefixCase {
  std::string name;
  std::string prefix;   // below a fresh directory that holds a regular file "file"
  std::string problem;  // a part of the message; empty: no problem
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const PrefixCase& c, std::ostream* out) { *out << c.name; }

// Carries no state; it only ties the parameter type to the TEST_P body and the suite instantiated
// below.
class OutputPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(OutputPrefix, IsRefusedWithAReasonOrAccepted) {
  const fs::path directory = fixtures::freshTempPath("prefix");
  fs::create_directory(directory);
  // Gives the case "file/run" a path component that exists but is no directory.
  std::ofstream(directory / "file") << "x";
  const std::string prefix = (directory / GetParam().prefix).string();
  const std::string problem = outputPrefixProblem(prefix);
  if (GetParam().problem.empty()) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find("cannot write the result files under " + prefix), std::string::npos)
        << problem;
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
  }
}

// 228 bytes of name leave room for the longest suffix with ".part" (27 bytes)
// in 255; one more does not, although the final names would still fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPrefix,
    testing::Values(PrefixCase{"Fits", "run", ""}, PrefixCase{"DirectoryItself", "out/", "out"},
                    PrefixCase{"MissingDirectory", "absent/run", "No such file or directory"},
                    PrefixCase{"UnderARegularFile", "file/run", "file is not a directory"},
                    PrefixCase{"LongestNameThatFits", std::string(228, 'a'), ""},
                    PrefixCase{"NameTooLongForTheTemporaryName", std::string(229, 'a'),
                               "file names would be up to 256 bytes long"},
                    PrefixCase{"VeryLongName", std::string(5000, 'a'), "bytes long"}),
    [](const testing::TestParamInfo<PrefixCase>& info) { return info.param.name; });

TEST(EarlierOutput, EveryFileOfAnEarlierRunIsRemovedAndNothingElse) {
  const std::string prefix = fixtures::freshOutputPrefix();
  // Covers finished reports, numbered temporary solutions with one and two digits, and ".part"
  // files that an interrupted write can leave.
  const std::vector<std::string> earlier = {"_solve_opt.txt",     "_solve_app.txt",
                                            "_start_info.txt",    "_solve_interrupted.txt",
                                            "_result.json",       "_error.txt",
                                            "_result.json.part",  "_solve_temp_1.txt",
                                            "_solve_temp_12.txt", "_solve_temp_3.txt.part"};
  // Names no run writes: a run numbers its temporary-solution files from 1.
  const std::vector<std::string> others = {"_solve_temp_x.txt", "_notes.txt", "2_result.json",
                                           "_solve_temp_0.txt", "_solve_temp_07.txt"};
  // Both groups exist before the single call, so a pattern that matches too much would show up as
  // a missing file below.
  for (const std::string& suffix : earlier) std::ofstream(prefix + suffix) << "old";
  for (const std::string& suffix : others) std::ofstream(prefix + suffix) << "keep";
  // An empty answer means that every removal succeeded.
  EXPECT_EQ(removeEarlierOutput(prefix), "");
  for (const std::string& suffix : earlier) EXPECT_FALSE(fs::exists(prefix + suffix)) << suffix;
  for (const std::string& suffix : others) EXPECT_TRUE(fs::exists(prefix + suffix)) << suffix;
}

// The instance is made by a function because its links and paths depend on a directory that exists
// only once the test runs.
struct InstanceCase {
  std::string name;
  // Makes the instance in a fresh directory holding the prefix "<dir>/run";
  // returns its path.
  std::function<std::string(const fs::path& directory)> make;
  // Decides which names count as output: run_solve_opt.txt is refused for RunFiles::Solver but
  // accepted for RunFiles::ResultOnly.
  RunFiles files;
  std::string problem;  // a part of the message; empty: the instance is none of the files
};

void PrintTo(const InstanceCase& c, std::ostream* out) { *out << c.name; }

class InstanceAmongOutput : public testing::TestWithParam<InstanceCase> {};

TEST_P(InstanceAmongOutput, IsRefusedByNameOrAsTheSameFile) {
  const fs::path directory = fixtures::freshTempPath("instance");
  // Creates the directory itself along with "sub", where some cases keep an instance under an
  // unrelated name.
  fs::create_directories(directory / "sub");
  // Has to come before the check, which can recognise a link only when it is already on disk.
  const std::string instance = GetParam().make(directory);
  const std::string prefix = (directory / "run").string();
  const std::string problem = instanceAmongOutput(prefix, instance, GetParam().files);
  if (GetParam().problem.empty()) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find("tarnwick: the instance " + instance + " is "), std::string::npos)
        << problem;
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    EXPECT_NE(problem.find("one of the files a run under the output prefix " + prefix),
              std::string::npos)
        << problem;
  }
}

// Writes a small graph of 3 vertices and one edge. The temporary stream closes at the end of its
// statement, so the content is on file before the path is returned.
std::string fileAt(const fs::path& path) {
  std::ofstream(path) << "3 1\n1 2 1\n";
  return path.string();
}

// An instance can clash in two ways, each with its own message: its path names an output file, or
// it is the same file as one under a different name. The lock case creates nothing, so a name must
// be refused even before its file exists. The last two cases are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceAmongOutput,
    testing::Values(
        InstanceCase{"Report", [](const fs::path& d) { return fileAt(d / "run_solve_opt.txt"); },
                     RunFiles::Solver, "is one of the files"},
        InstanceCase{"TemporarySolution",
                     [](const fs::path& d) { return fileAt(d / "run_solve_temp_12.txt"); },
                     RunFiles::Solver, "is one of the files"},
        InstanceCase{"ResultByAnotherPath",
                     [](const fs::path& d) {
                       fileAt(d / "run_result.json");
                       // As text this differs from the prefix plus "_result.json", yet it leads to
                       // the same place, so comparing plain strings would miss it.
                       return (d / "sub" / ".." / "run_result.json").string();
                     },
                     RunFiles::ResultOnly, "is one of the files"},
        InstanceCase{"HardLinkToTheResult",
                     [](const fs::path& d) {
                       const std::string instance = fileAt(d / "sub" / "graph.dat");
                       // Both names now share one file, and nothing in the name graph.dat gives
                       // that away.
                       fs::create_hard_link(instance, d / "run_result.json");
                       return instance;
                     },
                     RunFiles::ResultOnly, "the same file as "},
        InstanceCase{"SymbolicLinkToTheInstanceAsTheErrorFile",
                     [](const fs::path& d) {
                       const std::string instance = fileAt(d / "sub" / "graph.dat");
                       // Here the output name points at the instance, so writing through it would
                       // reach the graph.
                       fs::create_symlink(instance, d / "run_error.txt");
                       return instance;
                     },
                     RunFiles::Solver, "the same file as "},
        InstanceCase{"LockNotYetThere", [](const fs::path& d) { return (d / "run.lock").string(); },
                     RunFiles::ResultOnly, "is one of the files"},
        InstanceCase{"ReportNameForThePilot",
                     [](const fs::path& d) { return fileAt(d / "run_solve_opt.txt"); },
                     RunFiles::ResultOnly, ""},
        InstanceCase{"OtherFileBesideThePrefix",
                     [](const fs::path& d) { return fileAt(d / "run_graph.dat"); },
                     RunFiles::Solver, ""}),
    [](const testing::TestParamInfo<InstanceCase>& info) { return info.param.name; });

// A process that holds the lock until it is killed; reports on `ready` once
// it holds it.
pid_t holdLockInChild(const std::string& prefix) {
  // Carries one byte from the child: 'y' once the lock is held, 'n' if it was refused.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    PrefixLock lock;
    const char answer = lock.take(prefix).empty() ? 'y' : 'n';
    // _exit leaves without running the exit handlers that the child inherited from the test
    // program.
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    while (true) pause();
  }
  // With the parent's write end closed, a child that dies without answering gives end of file
  // here; otherwise the read would wait forever.
  close(ready[1]);
  char answer = 'n';
  const bool held = read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
  // After a failed fork child is -1, and kill with -1 would signal every process this user may
  // signal. That case skips the block and returns the -1 below.
  if (!held && child > 0) {
    kill(child, SIGKILL);
    // Reaps the killed child so that no zombie stays behind.
    waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

TEST(PrefixLock, ASecondHolderIsRefusedWithTheFirstNamedUntilTheFirstEndsEvenByKill) {
  const std::string prefix = fixtures::freshOutputPrefix();
  const std::string path = prefix + ".lock";
  char host[256] = {};
  // The buffer starts zeroed and its last byte is held back, so the name is terminated even if it
  // was cut.
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);

  const pid_t holder = holdLockInChild(prefix);
  ASSERT_GT(holder, 0);
  PrefixLock second;
  // The holder has to be another process, since the message is expected to name a process id other
  // than this one's.
  const std::string refused = second.take(prefix);
  EXPECT_FALSE(second.held());
  EXPECT_NE(refused.find("cannot lock the output prefix " + prefix), std::string::npos) << refused;
  EXPECT_NE(refused.find(path + " is held by process " + std::to_string(holder) + " on " + host),
            std::string::npos)
      << refused;
  // The refused run left the holder's file as it was.
  EXPECT_EQ(readFile(path), std::to_string(holder) + " " + host + "\n");

  // Killed, the holder leaves its file behind, and that file blocks nobody.
  ASSERT_EQ(kill(holder, SIGKILL), 0);
  // Waits until the holder is really gone and the kernel has dropped its lock; without this the
  // next take could still be refused.
  ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
  EXPECT_TRUE(fs::exists(path));
  // The object that was refused earlier can try again, and this time it takes over the file left
  // behind.
  EXPECT_EQ(second.take(prefix), "");
  EXPECT_TRUE(second.held());
  // The whole content must match, so nothing of the old holder line may remain after the new one.
  EXPECT_EQ(readFile(path), std::to_string(getpid()) + " " + host + "\n");

  // Released, the file is gone and the prefix is free again.
  second.release();
  EXPECT_FALSE(fs::exists(path));
  PrefixLock third;
  EXPECT_EQ(third.take(prefix), "");
}

TEST(PrefixLock, ALockFileThatCannotBeOpenedRefusesTheRun) {
  const std::string prefix = fixtures::freshOutputPrefix();
  // A directory cannot be opened for writing, not even by root, whereas a mere permission bit
  // would not stop root.
  fs::create_directory(prefix + ".lock");
  PrefixLock lock;
  const std::string refused = lock.take(prefix);
  EXPECT_FALSE(lock.held());
  EXPECT_NE(refused.find("cannot open " + prefix + ".lock: "), std::string::npos) << refused;
}

// A write that fails half-way (here at the file-size limit, as on a full
// disk) leaves the earlier file whole and no temporary file behind.
TEST(AtomicFile, FailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  const std::string path = fixtures::freshOutputPrefix() + "_result.json";
  // Puts a small complete file in place, which the failing write below must not touch.
  ASSERT_EQ(writeFileAtomically(path, "earlier\n"), "");
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  // By default this signal ends the process; ignored, it lets the write fail with an error that
  // the code can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = original;
  // Only the soft limit drops. The hard limit stays, so the original value can be restored without
  // privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 100000 bytes against a limit of 4096: the write starts well and fails on the way, after part
  // of the content is out.
  const std::string problem = writeFileAtomically(path, std::string(100000, 'x'));
  // Restored before the expectations, so that the limit cannot hit anything they or later tests
  // write.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
  EXPECT_NE(problem.find("cannot write " + path + ".part: File too large"), std::string::npos)
      << problem;
  EXPECT_EQ(readFile(path), "earlier\n");
  EXPECT_FALSE(fs::exists(path + ".part"));
}

// The shared writes say which program failed: the pilot's under its own name.
TEST(OutputFile, AFailedWriteIsLabelledWithTheProgramsName) {
  // The directory "absent" is never created, so opening the temporary file fails on both attempts.
  const std::string path = fixtures::freshTempPath("absent") + "/run_result.json";
  for (const std::string name : {"tarnwick", "tarnwick-pilot"}) {
    setProgramName(name);
    testing::internal::CaptureStderr();
    const bool written = writeOutputFile(path, "{}\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    // Two lines are expected, one for the first failure with the announced second try and one for
    // giving up, each starting with the program's name.
    EXPECT_EQ(err, name + ": cannot create " + path + ".part: No such file or directory; " +
                       "trying once more\n" + name + ": cannot create " + path +
                       ".part: No such file or directory; the file is not written\n");
  }
  // The name is shared by the whole process, so later tests would otherwise see the pilot's label.
  setProgramName("tarnwick");
}

}  // namespace
