// Linked beside the solver's own main into its fault-injected test variant:
// before main runs, the fault-injecting test backend is switched on from
// TARNWICK_INJECT_FAILURES, TARNWICK_INJECT_NEAR_OPTIMAL and
// TARNWICK_INJECT_THROWS (shares of the solves, 0 when unset) with the seed
// TARNWICK_INJECT_SEED (1 when unset). Only this test program reads them.
#include <cstdlib>
#include <string>

#include "reliability/FaultInjectingBackend.h"

namespace {

double shareFrom(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::stod(value) : 0.0;
}

struct FaultsFromEnvironment {
  FaultsFromEnvironment() {
    const char* seed = std::getenv("TARNWICK_INJECT_SEED");
    conic::testing::injectFaults(
        {shareFrom("TARNWICK_INJECT_FAILURES"), shareFrom("TARNWICK_INJECT_NEAR_OPTIMAL"),
         shareFrom("TARNWICK_INJECT_THROWS")},
        seed != nullptr ? static_cast<unsigned>(std::stoul(seed)) : 1U);
  }
};

const FaultsFromEnvironment faultsFromEnvironment;

}  // namespace
