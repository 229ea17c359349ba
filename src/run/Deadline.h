#pragma once

#include <limits>

// The moment a run must end by, on a clock of the caller's choice (the wall
// clock, or a test's scripted one). The master polls it after every reply and
// while it waits; a worker's long computations poll this process's deadline
// between their iterations, so that a run ends soon after its limit even
// when a single solve would take far longer.
class Deadline {
 public:
  using Clock = double (*)();

  // A deadline that never passes.
  Deadline() = default;
  // `limitSeconds` after `originSeconds` on `clock`.
  Deadline(Clock clock, double originSeconds, double limitSeconds)
      : clock_(clock), limitSeconds_(limitSeconds), end_(originSeconds + limitSeconds) {}

  bool passed() const { return clock_ != nullptr && clock_() > end_; }
  // The seconds the run may take from its origin.
  double limitSeconds() const { return limitSeconds_; }

 private:
  Clock clock_ = nullptr;
  double limitSeconds_ = std::numeric_limits<double>::infinity();
  double end_ = std::numeric_limits<double>::infinity();
};

// This process's deadline, which long computations poll; set once at
// start-up, it never passes before that.
const Deadline& processDeadline();
void setProcessDeadline(const Deadline& deadline);
