/*
 * Checks the JSON text that resultJson makes from a RunResult, without running a solver. Each test
 * fills a default RunResult, turns it into text and compares either one member, cut out by the
 * helper below, or an exact stretch with its line breaks and indentation. Several tests render the
 * same result before and after an optional part is set, so they also pin which members must be
 * absent. The expectations therefore depend on the layout of one scalar or number list per line.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "result/ResultJson.h"

namespace {

// The member `key` of `json` as written on its line, without the indentation
// and the comma that follows it.
std::string member(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) {
    return "";
  }
  // On a last line without a newline, find gives npos; the count is then still at least what
  // remains, and substr stops at the end.
  std::string line = json.substr(at, json.find('\n', at) - at);
  if (!line.empty() && line.back() == ',') {
    line.pop_back();
  }
  return line;
}

// `path` holds the raw bytes, `written` the expected JSON value with its quotes.
struct EscapeCase {
  std::string name;
  std::string path;
  std::string written;
};

TEST(ResultJson, InstancePathsBecomeValidJsonStrings) {
  const std::vector<EscapeCase> cases = {
      {"plain", "data/G_100.dat", R"("data/G_100.dat")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"control characters", "a\tb\nc\x01", R"("a\u0009b\u000ac\u0001")"},
      {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"stray bytes", "a\xff\x80z", R"("a\ufffd\ufffdz")"},
      {"overlong form", "\xc0\xaf", R"("\ufffd\ufffd")"},
      {"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"cut-off sequence at the end", "x\xe2\x82", R"("x\ufffd\ufffd")"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult result;
    result.instance = c.path;
    // A newline written unescaped would end the member's line early and fail here.
    EXPECT_EQ(member(resultJson(result), "instance"), "\"instance\": " + c.written);
  }
}

TEST(ResultJson, NumbersThatAreNotFiniteAndEmptyRatesStayValid) {
  RunResult result;
  result.status = RunStatus::Interrupted;
  result.bestBound = std::numeric_limits<double>::infinity();
  result.stableSet = {2, 4};
  // Three nodes in zero seconds would divide to infinity, which JSON cannot express; the rate is
  // expected as 0, the infinite bound as null.
  result.wallSeconds = 0.0;
  result.totals.nodesEvaluated = 3;
  const std::string json = resultJson(result);
  EXPECT_EQ(member(json, "status"), R"("status": "INTERRUPTED")");
  EXPECT_EQ(member(json, "best_bound"), R"("best_bound": null)");
  EXPECT_EQ(member(json, "stable_set"), R"("stable_set": [2, 4])");
  EXPECT_EQ(member(json, "nodes_per_second"), R"("nodes_per_second": 0)");
  EXPECT_EQ(member(json, "mean_node_vertices"), R"("mean_node_vertices": 0)");
}

// Only a run that has bound decisions (the pilot) writes them: the solver's
// profile ends as it always did, the pilot's closes with one object per
// class that sums the tallies of its workers.
TEST(ResultJson, BoundDecisionsOnlyWhereTheRunHasThem) {
  RunResult result;
  const std::string solver = resultJson(result);
  EXPECT_EQ(solver.find("bound_decisions"), std::string::npos);
  EXPECT_NE(solver.find("\"master_cpu_seconds_per_node\": 0\n  }\n}"), std::string::npos);
  BoundDecisionTally first;
  first.add(BoundDecision::ThetaPruned, 0.25);
  first.add(BoundDecision::BundleHopeless, 2.0);
  BoundDecisionTally second;
  second.add(BoundDecision::BundleHopeless, 1.5);
  // The merge adds per class: bundle_hopeless gets 2 computations and 1.5 + 2.0 = 3.5 seconds,
  // theta_pruned keeps 1 and 0.25. These fractions are exact in binary, so their text is too.
  second += first;
  result.boundDecisions = second;
  const std::string pilot = resultJson(result);
  EXPECT_NE(pilot.find("\"bound_decisions\": {\n      \"theta_pruned\": {\n        "
                       "\"computations\": 1,\n        \"seconds\": 0.25\n      },"),
            std::string::npos)
      << pilot;
  EXPECT_NE(pilot.find("\"bundle_hopeless\": {\n        \"computations\": 2,\n        "
                       "\"seconds\": 3.5\n      }"),
            std::string::npos)
      << pilot;
  EXPECT_EQ(second.totalComputations(), 3);
  EXPECT_EQ(BoundDecisionTally::fromWire(second.toWire()).seconds, second.seconds);
  // Classes without a single computation must be written as well; the cast needs the kinds
  // numbered from 0 without gaps.
  for (std::size_t k = 0; k < kBoundDecisionKinds; ++k) {
    EXPECT_NE(
        pilot.find(std::string("\"") + boundDecisionName(static_cast<BoundDecision>(k)) + "\": {"),
        std::string::npos)
        << k;
  }
}

TEST(ResultJson, RootSymmetryOnlyWhereTheProgramLooksForIt) {
  RunResult result;
  const std::string pilot = resultJson(result);
  EXPECT_EQ(pilot.find("automorphism_group_order"), std::string::npos);
  EXPECT_EQ(pilot.find("root_orbits"), std::string::npos);
  // Three states: unset leaves the members out, set but empty writes null, filled writes values.
  result.rootSymmetry = RootSymmetry{};
  const std::string off = resultJson(result);
  EXPECT_EQ(member(off, "automorphism_group_order"), R"("automorphism_group_order": null)");
  EXPECT_EQ(member(off, "root_orbits"), R"("root_orbits": null)");
  // An order past the integers of a double stays exact, as a string.
  EXPECT_EQ(off.find("orbital_branchings"), std::string::npos);
  result.rootSymmetry = RootSymmetry{"15511210043330985984000000", 3};
  result.orbitalBranching = true;
  const std::string found = resultJson(result);
  EXPECT_EQ(member(found, "automorphism_group_order"),
            R"("automorphism_group_order": "15511210043330985984000000")");
  EXPECT_EQ(member(found, "root_orbits"), R"("root_orbits": 3)");
  // The search's use of the group is counted in the profile.
  EXPECT_EQ(member(found, "orbital_branchings"), R"("orbital_branchings": 0)");
  EXPECT_EQ(pilot.find("orbital_branchings"), std::string::npos);
  EXPECT_EQ(pilot.find("automorphism_seconds"), std::string::npos);
  // Every other member stays as it was, in its place.
  std::string without = found;
  // Both positions are taken before the erase, and the cut runs up to the profile, so a foreign
  // member in between would be missed in the final comparison.
  without.erase(without.find("  \"automorphism_group_order\""),
                without.find("  \"profile\"") - without.find("  \"automorphism_group_order\""));
  for (const char* key : {"orbital_branchings", "automorphism_seconds"}) {
    // Starting at the indentation and ending past the newline removes the whole line and its
    // comma.
    const std::size_t at = without.find(std::string("    \"") + key);
    ASSERT_NE(at, std::string::npos) << key;
    without.erase(at, without.find('\n', at) + 1 - at);
  }
  EXPECT_EQ(without, pilot);
}

TEST(ResultJson, RuleCountsOnlyWhenARuleBeyondTheSafeReductionsIsOn) {
  RunResult result;
  const std::string without = resultJson(result);
  EXPECT_EQ(without.find("lp_reduction_vertices"), std::string::npos);
  // The flag alone decides whether counts appear; once it is on, zeros are written too.
  result.ruleCounts = true;
  result.totals.rules.lpVertices = 128;
  result.totals.rules.searchesSettled = 3;
  const std::string with = resultJson(result);
  EXPECT_EQ(member(with, "lp_reduction_vertices"), R"("lp_reduction_vertices": 128)");
  EXPECT_EQ(member(with, "bitset_searches_settled"), R"("bitset_searches_settled": 3)");
  EXPECT_EQ(member(with, "unconfined_vertices"), R"("unconfined_vertices": 0)");
}

TEST(ResultJson, StableSetListsTheVerticesOfTheVector) {
  // Entry i stands for vertex i + 1: the ones at indices 1 and 3 give 2 and 4.
  EXPECT_EQ(stableSetOf({0, 1, 0, 1}), (std::vector<int>{2, 4}));
  EXPECT_EQ(stableSetOf({}), std::vector<int>{});
}

}  // namespace
