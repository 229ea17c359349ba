#pragma once

// A test backend for the reliability tests: put in front of the conic layer's
// backends, it makes a chosen share of the following solves fail, report
// NearOptimal or throw, so that the fallbacks of the bound code can be
// exercised on demand. Only test programs link it; with no faults injected
// every solve goes to the regular backends unchanged.
namespace conic::testing {

// What the next solve does instead of, or on top of, solving.
enum class InjectedFault {
  None,         // solve as usual
  Failure,      // no solver is called; the status is NumericalError
  NearOptimal,  // solved as usual; a successful status becomes NearOptimal
  Throw,        // solve throws std::runtime_error before anything is solved
};

// Shares of the solves that get each fault; their sum must not exceed 1.
struct FaultShares {
  double failure = 0.0;
  double nearOptimal = 0.0;
  double throwing = 0.0;
};

// From now on every solve of this process draws its fault from a generator
// seeded with `seed`: the same shares and seed give the same sequence of
// faults. Throws std::invalid_argument naming `shares` when a share lies
// outside [0, 1] or their sum exceeds 1.
void injectFaults(const FaultShares& shares, unsigned seed);

// Takes the test backend out again: every later solve solves as usual.
void stopInjectingFaults();

// Draws the fault for the solve that is about to run; None while nothing is
// injected.
InjectedFault nextInjectedFault();

}  // namespace conic::testing
