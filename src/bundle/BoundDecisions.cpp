#include "bundle/BoundDecisions.h"

const char* boundDecisionName(BoundDecision decision) {
  switch (decision) {
    case BoundDecision::ThetaPruned:
      return "theta_pruned";
    case BoundDecision::ThetaOutOfReach:
      return "theta_out_of_reach";
    case BoundDecision::BundlePruned:
      return "bundle_pruned";
    case BoundDecision::BundleHopeless:
      return "bundle_hopeless";
    case BoundDecision::BundleConverged:
      return "bundle_converged";
    case BoundDecision::BundleIterationLimit:
      return "bundle_iteration_limit";
    case BoundDecision::ThetaAlone:
      return "theta_alone";
    case BoundDecision::Failed:
      return "failed";
  }
  return "";
}

void BoundDecisionTally::add(BoundDecision decision, double wallSeconds) {
  const auto k = static_cast<std::size_t>(decision);
  ++computations[k];
  seconds[k] += wallSeconds;
}

long long BoundDecisionTally::totalComputations() const {
  long long total = 0;
  for (long long count : computations) total += count;
  return total;
}

BoundDecisionTally& BoundDecisionTally::operator+=(const BoundDecisionTally& other) {
  for (std::size_t k = 0; k < kBoundDecisionKinds; ++k) {
    computations[k] += other.computations[k];
    seconds[k] += other.seconds[k];
  }
  return *this;
}

BoundDecisionTally::Wire BoundDecisionTally::toWire() const {
  Wire wire{};
  for (std::size_t k = 0; k < kBoundDecisionKinds; ++k) {
    wire[k] = static_cast<double>(computations[k]);
    wire[kBoundDecisionKinds + k] = seconds[k];
  }
  return wire;
}

BoundDecisionTally BoundDecisionTally::fromWire(const Wire& wire) {
  BoundDecisionTally tally;
  for (std::size_t k = 0; k < kBoundDecisionKinds; ++k) {
    tally.computations[k] = static_cast<long long>(wire[k]);
    tally.seconds[k] = wire[kBoundDecisionKinds + k];
  }
  return tally;
}

BoundDecisionTally& boundDecisionsOfThisProcess() {
  static BoundDecisionTally tally;
  return tally;
}
