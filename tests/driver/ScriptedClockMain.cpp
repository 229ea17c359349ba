// The solver with a scripted clock, for the tests of the master's time checks.
// TARNWICK_SCRIPTED_CLOCK lists the clock readings in seconds, one per read,
// separated by blanks; once they are used up the last one repeats. Every
// process reads twice at start-up; the master then reads three times after
// each branched reply and once at the optimal end. The first-fit and
// vertex-count bounds keep the search tree large and the run fast.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "bnb/BoundComputationTrivial.h"
#include "bnb/ProcessState.h"
#include "driver/Tarnwick.h"

namespace {

std::vector<double> readings;
std::size_t nextReading = 0;

double scriptedClock() {
  const double reading = readings[std::min(nextReading, readings.size() - 1)];
  ++nextReading;
  return reading;
}

// The trivial bounds branch on a random vertex, seeded from the clock; a
// fixed seed makes a run with one worker repeatable to the byte.
void createTrivialBounds() {
  g_lbndComp = new BoundComputationTrivial();
  g_ubndComp = new BoundComputationTrivial();
  std::srand(1);
}

}  // namespace

int main(int argc, char** argv) {
  const char* script = std::getenv("TARNWICK_SCRIPTED_CLOCK");
  std::istringstream in(script != nullptr ? script : "0");
  for (double reading = 0.0; in >> reading;) {
    readings.push_back(reading);
  }
  if (readings.empty()) {
    readings.push_back(0.0);
  }
  return runTarnwick(argc, argv, {createTrivialBounds, scriptedClock});
}
