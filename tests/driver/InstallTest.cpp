// `cmake --install` puts the four programs into <prefix>/bin, and the
// installed solver runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/Fixtures.h"
#include "support/ProcessRunner.h"

namespace {

TEST(Install, PutsTheProgramsIntoBinAndTheyRun) {
  const std::string prefix = fixtures::freshTempPath("install");
  // Installs into a fresh prefix, so programs left by an earlier run cannot satisfy the checks
  // below.
  const runner::Result install =
      runner::run({TARNWICK_CMAKE, "--install", TARNWICK_BUILD_DIR, "--prefix", prefix}, 120);
  ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;
  const std::string bin = prefix + "/bin/";
  for (const char* program : {"tarnwick", "tarnwick-pilot", "tarnwick-gen", "tarnwick-convert"}) {
    // access returns 0 only if the file exists and may be executed by this user.
    EXPECT_EQ(access((bin + program).c_str(), X_OK), 0) << program;
    // Every program answers -h and --help with its usage, and nothing else.
    for (const char* help : {"-h", "--help"}) {
      const runner::Result usage = runner::run({bin + program, help}, 30);
      EXPECT_EQ(usage.exitStatus, 0) << program << " " << help << usage.err;
      EXPECT_EQ(usage.out.find("usage: "), 0u) << program << " " << help << usage.out;
      EXPECT_EQ(usage.out.find("using bundle method"), std::string::npos) << usage.out;
    }
  }
  // Two MPI processes are started, yet the output must equal a single line, so the version may be
  // printed only once.
  const runner::Result version =
      runner::run(runner::mpiexec(2, {bin + "tarnwick", "--version"}), 30);
  EXPECT_EQ(version.exitStatus, 0) << version.err;
  EXPECT_EQ(version.out, std::string("tarnwick ") + TARNWICK_EXPECTED_VERSION + "\n");
  // The expected header is that of the complete graph on five vertices, with 5 * 4 / 2 = 10 edges.
  // Only the start is compared, as the edge records follow it.
  const runner::Result generated = runner::run({bin + "tarnwick-gen", "5", "1", "1"}, 30);
  EXPECT_EQ(generated.exitStatus, 0) << generated.err;
  EXPECT_EQ(generated.out.rfind("5 10\n", 0), 0u) << generated.out;
}

}  // namespace
