/*
 * Checks the report functions by exact text. Each test passes a small 0/1 vector and made-up
 * figures, captures the console or reads back the file written under the prefix in the third
 * argument, and compares it with a literal. Solved, limited, interrupted and failed runs have
 * different file suffixes, and the reports written during a run are numbered through a counter the
 * caller owns. The last tests cover files that cannot be created and the error file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "result/Reports.h"
#include "run/RunClock.h"
#include "support/Fixtures.h"

namespace {

// The parentheses matter: with braces the string would hold the two characters 68 and '=' instead
// of 68 equals signs.
const std::string kSeparator(68, '=');

using fixtures::readFile;

// argv as the solver sees it: program, instance, prefix.
struct Arguments {
  explicit Arguments(std::string prefix) : prefix(std::move(prefix)) {}
  // The pointers lead into this object's own strings, so they hold only while it lives and the
  // strings are unchanged. Each call rebuilds them. There are exactly three entries and no
  // terminating null, so a callee must not scan for one.
  char** argv() {
    pointers = {program.data(), instance.data(), prefix.data()};
    return pointers.data();
  }
  std::string program = "tarnwick";
  std::string instance = "instance.dat";
  std::string prefix;
  std::vector<char*> pointers;
};

// A graph with n = 4 whose optimum is {2, 4}.
const std::vector<int> kX = {0, 1, 0, 1};

TEST(Reports, OptimalEndOnConsoleAndInFile) {
  testing::internal::CaptureStdout();
  // After the vector come value 2, 7 nodes, 3 pruned, 12.5 seconds and 2 workers. The console
  // shows the vector itself, while the file lists the vertices numbered from 1, so entries 1 and 3
  // become (2, 4).
  print_solution(4, kX.data(), 2, 7, 3, 12.5, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            kSeparator +
                "\nSOLUTION: \noptimal solution: (0, 1, 0, 1)\nvalue: 2\nb&b nodes: 7\n"
                "pruned by bound: 3\ntotal time: 12.5\nmax workers: 2\n" +
                kSeparator + "\n");

  Arguments args(fixtures::freshOutputPrefix());
  outputFile(args.argv(), 4, kX.data(), 2, 7, 3, 12.5, 2);
  EXPECT_EQ(readFile(args.prefix + "_solve_opt.txt"),
            kSeparator + "\nOPTIMAL SOLUTION FOUND.\nvalue: 2\nstable set: (2, 4)\n" + kSeparator +
                "\nADDITIONAL INFORMATION\nB&B nodes: 7\npruned by bound: 3\ntotal time: 12.5\n"
                "max workers: 2\n" +
                kSeparator + "\n");
}

// The same reports at either limit, each headed by its own line.
TEST(Reports, LimitEndsWithoutAnyQueuedBound) {
  struct LimitCase {
    std::string line;
    std::string expected;
  };
  for (const LimitCase& c :
       {LimitCase{timeLimitLine(kTimeLimitSeconds), "Time limit 43200 exceeded."},
        LimitCase{timeLimitLine(0.25), "Time limit 0.25 exceeded."},
        LimitCase{nodeLimitLine(2), "Node limit 2 reached."}}) {
    SCOPED_TRACE(c.expected);
    testing::internal::CaptureStdout();
    // The bound is the largest 32-bit int, used when no subproblem is queued. At six significant
    // digits it prints as 2.14748e+09.
    print_solution_expired(4, kX.data(), 2, 9, 2147483647.0, 0, c.line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              kSeparator + "\n" + c.expected +
                  "\nAPPROXIMATE SOLUTION\n(0, 1, 0, 1)\nvalue: 2\n"
                  "best upper bound: 2.14748e+09\nb&b nodes: 9\nleft subproblems in queue: 0\n" +
                  kSeparator + "\n");

    Arguments args(fixtures::freshOutputPrefix());
    outputFile_approx(args.argv(), 4, kX.data(), 2, 3.75, 5, c.line);
    EXPECT_EQ(readFile(args.prefix + "_solve_app.txt"),
              kSeparator + "\n" + c.expected +
                  "\nAPPROXIMATE SOLUTION\nvalue: 2\nstable set: (2, 4)\n"
                  "best upper bound: 3.75\nleft subproblems in queue: 5\n" +
                  kSeparator + "\n");
  }
}

// The pilot prints on its console what the solver writes to its file at a
// signal.
TEST(Reports, InterruptedEndOnConsoleAndInFile) {
  // The gap is the difference over the mean of value and bound: 2 * (3.5 - 2) / (3.5 + 2) =
  // 0.545455.
  const std::string block =
      "TEMPORARY SOLUTION\nvalue: 2\nstable set: (2, 4)\nbest upper bound: 3.5\n"
      "relative gap: 0.545455\n";
  testing::internal::CaptureStdout();
  print_solution_interrupted(4, kX.data(), 2, 3.5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), block);

  Arguments args(fixtures::freshOutputPrefix());
  EXPECT_TRUE(outputFile_interrupted(args.argv(), 4, kX.data(), 2, 3.5));
  EXPECT_EQ(readFile(args.prefix + "_solve_interrupted.txt"), block);
}

TEST(Reports, VectorsAndSetsOfOneVertexHaveNoSeparator) {
  const std::vector<int> one = {1};
  testing::internal::CaptureStdout();
  print_solution(1, one.data(), 1, 1, 0, 0.25, 0);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("\noptimal solution: (1)\n"), std::string::npos) << console;

  Arguments args(fixtures::freshOutputPrefix());
  outputFile(args.argv(), 1, one.data(), 1, 1, 0, 0.25, 0);
  EXPECT_NE(readFile(args.prefix + "_solve_opt.txt").find("\nstable set: (1)\n"),
            std::string::npos);
}

TEST(Reports, StartInformationThenNumberedTemporaryFiles) {
  const std::string directory = fixtures::freshTempPath("reports");
  std::filesystem::create_directory(directory);
  Arguments args(directory + "/out/run1");
  // The directory must exist before the first report is written. It holds nothing else, so the
  // file count at the end is exact.
  std::filesystem::create_directory(directory + "/out");
  std::vector<int> x(20, 0);
  for (int v : {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}) {
    // Vertex v sits at index v - 1, so the ten odd vertices from 1 to 19 are set.
    x[v - 1] = 1;
  }
  const std::string block =
      "TEMPORARY SOLUTION\nvalue: 10\nstable set: (1, 3, 5, 7, 9, 11, 13, 15, 17, 19)\n"
      "best upper bound: 11\nrelative gap: 0.0952381\n";

  // The second argument picks the kind of report: 1 writes the start information, 0 a numbered
  // temporary file, and 7 is ignored. Only the two calls with 0 advance the counter, from 1 to 3.
  int counter = 1;
  outputFile_after_start(args.argv(), 1, 20, 38, x.data(), 10, 11.0, counter);
  outputFile_after_start(args.argv(), 0, 20, 38, x.data(), 10, 11.0, counter);
  outputFile_after_start(args.argv(), 7, 20, 38, x.data(), 10, 11.0, counter);
  outputFile_after_start(args.argv(), 0, 20, 38, x.data(), 10, 11.0, counter);

  // The third line is the density: 38 edges out of 20 * 19 / 2 = 190 possible ones give 0.2.
  EXPECT_EQ(readFile(args.prefix + "_start_info.txt"), "20\n38\n0.2\n\n" + block);
  EXPECT_EQ(readFile(args.prefix + "_solve_temp_1.txt"), block);
  EXPECT_EQ(readFile(args.prefix + "_solve_temp_2.txt"), block);
  // The start-information file and the ignored kind do not move the counter.
  EXPECT_EQ(counter, 3);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory + "/out")) {
    (void)entry;
    ++files;
  }
  // One start file and two temporary ones; a file written for kind 7 would make it four.
  EXPECT_EQ(files, 3);
}

TEST(Reports, GapWithoutAnyQueuedBoundIsCloseToTwo) {
  Arguments args(fixtures::freshOutputPrefix());
  int counter = 1;
  // The gap is 2 * (2147483647 - 2) / (2147483647 + 2), just below 2, and six significant digits
  // round it to 2.
  outputFile_after_start(args.argv(), 1, 4, 5, kX.data(), 2, 2147483647.0, counter);
  const std::string contents = readFile(args.prefix + "_start_info.txt");
  EXPECT_NE(contents.find("best upper bound: 2.14748e+09\nrelative gap: 2\n"), std::string::npos)
      << contents;
}

TEST(Reports, UnwritableFilesAreReportedAndTriedOnceMore) {
  // The directory in this prefix is never created, so every attempt to open a file under it fails.
  Arguments args(fixtures::freshTempPath("missing") + "/run");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(outputFile(args.argv(), 4, kX.data(), 2, 1, 0, 1.0, 1));
  EXPECT_FALSE(
      outputFile_approx(args.argv(), 4, kX.data(), 2, 3.0, 1, timeLimitLine(kTimeLimitSeconds)));
  int counter = 1;
  EXPECT_FALSE(outputFile_after_start(args.argv(), 1, 4, 5, kX.data(), 2, 3.0, counter));
  EXPECT_FALSE(outputFile_interrupted(args.argv(), 4, kX.data(), 2, 3.0));
  EXPECT_FALSE(outputFile_error(args.argv(), "message"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string err = testing::internal::GetCapturedStderr();
  // Five calls fail, and each reports one retry and then one final failure, so a second retry or a
  // silent failure would change these counts.
  EXPECT_EQ(fixtures::occurrences(err, "; trying once more\n"), 5) << err;
  EXPECT_EQ(fixtures::occurrences(err, "; the file is not written\n"), 5) << err;
  // The message names the .part file because that is the name being created, not the final one.
  EXPECT_NE(err.find("cannot create " + args.prefix + "_solve_opt.txt.part: No such file"),
            std::string::npos)
      << err;
}

TEST(Reports, ErrorFileHoldsTheMessage) {
  Arguments args(fixtures::freshOutputPrefix());
  EXPECT_TRUE(outputFile_error(args.argv(), "some message"));
  // The file holds the message followed by a newline that the function adds.
  EXPECT_EQ(readFile(args.prefix + "_error.txt"), "some message\n");
}

}  // namespace
