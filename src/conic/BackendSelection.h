#pragma once

#include <memory>
#include <string>

#include "conic/Backend.h"
#include "conic/SdpEngine.h"
#include "conic/StandardForm.h"

namespace conic {

// The automatic choice: true when the first-order engine is predicted to
// be cheaper than CSDP for `form` (one PSD block; from its order, its rows
// and whether the solve only decides a threshold).
bool firstOrderIsCheaper(const StandardForm& form, const Settings& settings);

// Bytes the SDP engine that would solve a model with one PSD block of order
// `blockOrder` and `rows` rows needs at its peak, by that engine's own
// estimate: `engine`, and for Auto the one firstOrderIsCheaper picks (for a
// solve that decides a threshold when `decidesThreshold`).
double sdpMemoryEstimateBytes(SdpEngine engine, double blockOrder, double rows,
                              bool decidesThreshold);

// Solves `form` with the first backend that accepts it, in a fixed order of
// preference (the SDP engine the settings name)
// behind the one a test program put in front, if any;
// `backendName` receives its name. When none accepts the form
// the status is Unsupported with a message saying why.
Solution solveWithFirstAcceptingBackend(const StandardForm& form, const Settings& settings,
                                        std::string& backendName);

// The fixed order of preference alone, as if no backend stood in front (see
// testing::putBackendInFront): for a front backend that hands a solve on.
Solution solveWithRegularBackends(const StandardForm& form, const Settings& settings,
                                  std::string& backendName);

namespace testing {

// Puts `backend` in front of the order of preference: every later solve of
// this process whose form it accepts goes to it, until nullptr takes it out.
// Test programs use it to stand in for a solver; the programs users run never
// call it. The name reported for a solve is the front backend's name after
// the solve, so that one which hands the solve on can report who solved it.
void putBackendInFront(std::unique_ptr<Backend> backend);

}  // namespace testing

}  // namespace conic
