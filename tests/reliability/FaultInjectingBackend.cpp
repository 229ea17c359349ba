#include "reliability/FaultInjectingBackend.h"

#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "conic/Backend.h"
#include "conic/BackendSelection.h"

namespace conic::testing {

namespace {

struct Injection {
  FaultShares shares;
  std::mt19937 generator;
};

// Built on first use, so a test program may switch the faults on from the
// constructor of a static object.
std::optional<Injection>& injection() {
  static std::optional<Injection> current;
  return current;
}

bool isShare(double value) { return value >= 0.0 && value <= 1.0; }

// Stands in front of the regular backends for every form: draws the solve's
// fault and either answers the solve itself or hands it on.
class FaultInjectingBackend : public Backend {
 public:
  const char* name() const override { return name_.c_str(); }
  bool accepts(const StandardForm&) const override { return true; }

  Solution solve(const StandardForm& form, const Settings& settings) override {
    const InjectedFault fault = nextInjectedFault();
    if (fault == InjectedFault::Throw) throw std::runtime_error("solve: injected solver exception");
    if (fault == InjectedFault::Failure) {
      name_ = "injected";
      Solution solution;
      solution.status = SolutionStatus::NumericalError;
      solution.message = "injected failure";
      return solution;
    }
    Solution solution = solveWithRegularBackends(form, settings, name_);
    if (fault == InjectedFault::NearOptimal && isSuccess(solution.status))
      solution.status = SolutionStatus::NearOptimal;
    return solution;
  }

 private:
  // Who answered the last solve: this backend or the regular one it handed
  // the solve on to.
  std::string name_ = "injected";
};

}  // namespace

void injectFaults(const FaultShares& shares, unsigned seed) {
  if (!isShare(shares.failure) || !isShare(shares.nearOptimal) || !isShare(shares.throwing) ||
      shares.failure + shares.nearOptimal + shares.throwing > 1.0)
    throw std::invalid_argument("shares: each must lie in [0, 1] and their sum must not exceed 1");
  injection() = Injection{shares, std::mt19937(seed)};
  putBackendInFront(std::make_unique<FaultInjectingBackend>());
}

void stopInjectingFaults() {
  putBackendInFront(nullptr);
  injection().reset();
}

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
