/*
 * Feeds word lists to parseCommandLine and checks the CommandLineParse that comes back: ok() and
 * error tell whether the words were accepted, and line holds what was read from them. The larger
 * checks are tables with one command line per row, and SCOPED_TRACE names the row that failed.
 * Accepted lines are compared field by field, refused ones by how their message starts. Switches
 * come back as name and value pairs in line.environment and reach the process environment in a
 * separate step, applyEnvironmentSwitches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/CommandLine.h"

namespace {

// One accepted command line and what must be read from it. A row also fixes the defaults: where
// its words leave an option out, the parse must still give 43200 seconds, a node limit of 0 and
// false for both flags.
struct AcceptedCase {
  std::string name;
  std::vector<std::string> words;
  double timeLimit;
  long long nodeLimit;
  bool quiet;
  bool clique;
};

TEST(CommandLine, OptionsStandBeforeBetweenAndAfterThePositionalArguments) {
  // An option that takes a value claims the following word, wherever it stands: in "everywhere", 3
  // and 1e3 are values, which leaves g.dat and out/g as the two positional arguments.
  const std::vector<AcceptedCase> cases = {
      {"none", {"g.dat", "out/g"}, 43200.0, 0, false, false},
      {"before", {"--time-limit", "10", "--quiet", "g.dat", "out/g"}, 10.0, 0, true, false},
      {"between", {"g.dat", "--node-limit=7", "out/g"}, 43200.0, 7, false, false},
      {"after", {"g.dat", "out/g", "--clique", "--time-limit=0.25"}, 0.25, 0, false, true},
      {"everywhere",
       {"--quiet", "g.dat", "--node-limit", "3", "out/g", "--time-limit", "1e3"},
       1000.0,
       3,
       true,
       false},
      {"extra positional ignored", {"g.dat", "out/g", "more"}, 43200.0, 0, false, false},
      {"after --", {"--", "-g.dat", "out/g"}, 43200.0, 0, false, false},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLineParse parse = parseCommandLine(c.words);
    // A refused row ends the whole test here, since the fields of a failed parse would say
    // nothing; the EXPECT checks below let the remaining rows run.
    ASSERT_TRUE(parse.ok()) << parse.error;
    EXPECT_EQ(parse.line.request, CommandRequest::Run);
    // After "--" a leading dash no longer makes an option, so "-g.dat" must arrive as the instance
    // with its dash kept.
    EXPECT_EQ(parse.line.instance, c.name == "after --" ? "-g.dat" : "g.dat");
    EXPECT_EQ(parse.line.prefix, "out/g");
    EXPECT_DOUBLE_EQ(parse.line.timeLimitSeconds, c.timeLimit);
    EXPECT_EQ(parse.line.nodeLimit, c.nodeLimit);
    EXPECT_EQ(parse.line.quiet, c.quiet);
    EXPECT_EQ(parse.line.clique, c.clique);
  }
}

TEST(CommandLine, FormatSeedProcessesAndSwitchesAreRead) {
  // Mixes both spellings, "--seed=42" and "--format dimacs", and puts options between the two
  // positional arguments.
  const CommandLineParse parse =
      parseCommandLine({"--format", "dimacs", "g.clq", "--seed=42", "-n", "6", "out", "--reduce=0",
                        "--sdp-engine", "csdp", "--local-search=1"});
  ASSERT_TRUE(parse.ok()) << parse.error;
  EXPECT_EQ(parse.line.format, InstanceFormat::Dimacs);
  EXPECT_EQ(parse.line.seed, 42u);
  EXPECT_EQ(parse.line.processes, 6);
  // The vectors are compared in order, so the pairs must follow the command line: reduce, engine,
  // local search. Format, seed and process count have fields of their own and must add no pair
  // here.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"TARNWICK_REDUCE", "0"}, {"TARNWICK_SDP_ENGINE", "csdp"}, {"TARNWICK_LOCAL_SEARCH", "1"}};
  EXPECT_EQ(parse.line.environment, expected);
  // "auto" is a legal word but names no format, so the optional stays empty.
  EXPECT_FALSE(parseCommandLine({"--format=auto", "g", "o"}).line.format.has_value());
}

TEST(CommandLine, HelpAndVersionNeedNoPositionalArguments) {
  EXPECT_EQ(parseCommandLine({"-h"}).line.request, CommandRequest::Help);
  // A lone g.dat would be refused for its missing output prefix; the help request must win over
  // that.
  EXPECT_EQ(parseCommandLine({"g.dat", "--help"}).line.request, CommandRequest::Help);
  EXPECT_EQ(parseCommandLine({"--version"}).line.request, CommandRequest::Version);
  EXPECT_TRUE(parseCommandLine({"--version"}).ok());
}

TEST(CommandLine, BadWordsAreErrorsNamingTheProblem) {
  // Several rows sit on an edge: 0 seconds and 1 process are just too small, nan is a number to a
  // floating-point parser, and 99999999999 would fit a long long yet must be refused.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--time-limit", "10", "g.dat"}, "expected an instance file and an output prefix"},
      {{}, "expected an instance file and an output prefix"},
      {{"--verbose", "g.dat", "out"}, "unknown option '--verbose'"},
      {{"g.dat", "out", "-x"}, "unknown option '-x'"},
      {{"g.dat", "out", "--time-limit"}, "option '--time-limit' needs a value"},
      {{"g.dat", "out", "--seed"}, "option '--seed' needs a value"},
      {{"--time-limit", "ten", "g.dat", "out"},
       "option '--time-limit': 'ten' is not a positive number of seconds"},
      {{"--time-limit=0", "g.dat", "out"},
       "option '--time-limit': '0' is not a positive number of seconds"},
      {{"--time-limit=nan", "g.dat", "out"},
       "option '--time-limit': 'nan' is not a positive number of seconds"},
      {{"--node-limit", "5x", "g.dat", "out"},
       "option '--node-limit': '5x' is not a positive whole number"},
      {{"--node-limit=99999999999", "g.dat", "out"},
       "option '--node-limit': '99999999999' is not a positive whole number"},
      {{"--seed=-1", "g.dat", "out"}, "option '--seed': '-1' is not a whole number from 0 on"},
      {{"-n", "1", "g.dat", "out"}, "option '-n': '1' is not a whole number of at least 2"},
      {{"--format", "csv", "g.dat", "out"}, "option '--format': 'csv' is not one of auto, "},
      {{"--reduce=2", "g.dat", "out"}, "option '--reduce': '2' is not one of 0, 1"},
      {{"--quiet=1", "g.dat", "out"}, "option '--quiet' takes no value"},
  };
  for (const auto& [words, message] : cases) {
    SCOPED_TRACE(message);
    const CommandLineParse parse = parseCommandLine(words);
    EXPECT_FALSE(parse.ok());
    // rfind from position 0 matches at the start only, so this is a prefix test. The csv row
    // relies on it: its message stops after "auto, " and leaves the rest of the format list open.
    EXPECT_EQ(parse.error.rfind(message, 0), 0u) << parse.error;
  }
}

TEST(CommandLine, SwitchesSetTheEnvironmentLikeTheVariables) {
  // One variable starts at the opposite value and the other does not exist, so the checks show
  // both that an old value is overwritten and that a new one is created.
  setenv("TARNWICK_COMPONENTS", "1", 1);
  unsetenv("TARNWICK_PROGRESS");
  const CommandLineParse parse = parseCommandLine({"g", "o", "--components=0", "--quiet"});
  ASSERT_TRUE(parse.ok());
  applyEnvironmentSwitches(parse.line);
  EXPECT_STREQ(std::getenv("TARNWICK_COMPONENTS"), "0");
  EXPECT_STREQ(std::getenv("TARNWICK_PROGRESS"), "0");
}

TEST(CommandLine, HelpListsEveryOption) {
  const std::string help = helpText();
  EXPECT_EQ(help.rfind(std::string(kUsageLine) + "\n", 0), 0u);
  // The list is kept by hand: a new option is checked for its help text once its name is added
  // here.
  for (const char* option :
       {"--time-limit", "--node-limit", "--quiet", "--clique", "--format", "--seed", "--processes",
        "--reduce", "--components", "--clique-cover", "--ramp-up", "--local-child", "--early-split",
        "--local-search", "--sdp-engine", "--memory-check", "--warm-start", "--help",
        "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
