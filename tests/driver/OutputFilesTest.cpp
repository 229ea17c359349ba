// The checks and writes of the files beside the output prefix.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "result/AtomicFile.h"
#include "result/OutputFiles.h"
#include "run/ProgramName.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::readFile;

struct PrefixCase {
  std::string name;
  std::string prefix;   // below a fresh directory that holds a regular file "file"
  std::string problem;  // a part of the message; empty: no problem
};

void PrintTo(const PrefixCase& c, std::ostream* out) { *out << c.name; }

class OutputPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(OutputPrefix, IsRefusedWithAReasonOrAccepted) {
  const fs::path directory = fixtures::freshTempPath("prefix");
  fs::create_directory(directory);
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
  const std::vector<std::string> earlier = {"_solve_opt.txt",     "_solve_app.txt",
                                            "_start_info.txt",    "_solve_interrupted.txt",
                                            "_result.json",       "_error.txt",
                                            "_result.json.part",  "_solve_temp_1.txt",
                                            "_solve_temp_12.txt", "_solve_temp_3.txt.part"};
  const std::vector<std::string> others = {"_solve_temp_x.txt", "_notes.txt", "2_result.json"};
  for (const std::string& suffix : earlier) std::ofstream(prefix + suffix) << "old";
  for (const std::string& suffix : others) std::ofstream(prefix + suffix) << "keep";
  EXPECT_EQ(removeEarlierOutput(prefix), "");
  for (const std::string& suffix : earlier) EXPECT_FALSE(fs::exists(prefix + suffix)) << suffix;
  for (const std::string& suffix : others) EXPECT_TRUE(fs::exists(prefix + suffix)) << suffix;
}

// A write that fails half-way (here at the file-size limit, as on a full
// disk) leaves the earlier file whole and no temporary file behind.
TEST(AtomicFile, FailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  const std::string path = fixtures::freshOutputPrefix() + "_result.json";
  ASSERT_EQ(writeFileAtomically(path, "earlier\n"), "");
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = original;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string problem = writeFileAtomically(path, std::string(100000, 'x'));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
  EXPECT_NE(problem.find("cannot write " + path + ".part: File too large"), std::string::npos)
      << problem;
  EXPECT_EQ(readFile(path), "earlier\n");
  EXPECT_FALSE(fs::exists(path + ".part"));
}

// The shared writes say which program failed: the pilot's under its own name.
TEST(OutputFile, AFailedWriteIsLabelledWithTheProgramsName) {
  const std::string path = fixtures::freshTempPath("absent") + "/run_result.json";
  for (const std::string name : {"tarnwick", "tarnwick-pilot"}) {
    setProgramName(name);
    testing::internal::CaptureStderr();
    const bool written = writeOutputFile(path, "{}\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    EXPECT_EQ(err, name + ": cannot create " + path + ".part: No such file or directory; " +
                       "trying once more\n" + name + ": cannot create " + path +
                       ".part: No such file or directory; the file is not written\n");
  }
  setProgramName("tarnwick");
}

}  // namespace
