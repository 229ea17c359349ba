#include "conic/FaultInjection.h"

#include <optional>
#include <random>
#include <stdexcept>

namespace conic::testing {

namespace {

struct Injection {
  FaultShares shares;
  std::mt19937 generator;
};

// Built on first use, so a test program may switch the seam on from the
// constructor of a static object.
std::optional<Injection>& injection() {
  static std::optional<Injection> current;
  return current;
}

bool isShare(double value) { return value >= 0.0 && value <= 1.0; }

}  // namespace

void injectFaults(const FaultShares& shares, unsigned seed) {
  if (!isShare(shares.failure) || !isShare(shares.nearOptimal) || !isShare(shares.throwing) ||
      shares.failure + shares.nearOptimal + shares.throwing > 1.0)
    throw std::invalid_argument("shares: each must lie in [0, 1] and their sum must not exceed 1");
  injection() = Injection{shares, std::mt19937(seed)};
}

void injectFaults(double failureShare, double nearOptimalShare, unsigned seed) {
  injectFaults(FaultShares{failureShare, nearOptimalShare, 0.0}, seed);
}

void stopInjectingFaults() { injection().reset(); }

InjectedFault nextInjectedFault() {
  std::optional<Injection>& current = injection();
  if (!current) return InjectedFault::None;
  // One draw per solve keeps the sequence of faults independent of which
  // faults the earlier solves got.
  const double u = std::uniform_real_distribution<double>(0.0, 1.0)(current->generator);
  const FaultShares& s = current->shares;
  if (u < s.failure) return InjectedFault::Failure;
  if (u < s.failure + s.nearOptimal) return InjectedFault::NearOptimal;
  if (u < s.failure + s.nearOptimal + s.throwing) return InjectedFault::Throw;
  return InjectedFault::None;
}

}  // namespace conic::testing
