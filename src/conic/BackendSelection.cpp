#include "conic/BackendSelection.h"

#include <memory>
#include <utility>
#include <vector>

#include "conic/csdp/CsdpBackend.h"
#ifdef TARNWICK_CONIC_SOCP
#include "conic/socp/SocpBackend.h"
#endif

namespace conic {

namespace {

// In order of preference: CSDP for anything with PSD blocks or only linear
// columns, the second-order-cone method for cone forms.
std::vector<std::unique_ptr<Backend>> backendsInOrder() {
  std::vector<std::unique_ptr<Backend>> backends;
  backends.push_back(std::make_unique<CsdpBackend>());
#ifdef TARNWICK_CONIC_SOCP
  backends.push_back(std::make_unique<SocpBackend>());
#endif
  return backends;
}

std::unique_ptr<Backend>& frontBackend() {
  static std::unique_ptr<Backend> front;
  return front;
}

std::string describe(const StandardForm& form) {
  int rotated = 0;
  int quadratic = 0;
  for (const Cone& cone : form.cones) {
    rotated += cone.kind == ConeKind::RotatedQuadratic;
    quadratic += cone.kind == ConeKind::Quadratic;
  }
  return std::to_string(form.numRows) + " rows, " + std::to_string(form.numLinear()) +
         " linear columns, " + std::to_string(form.psdOrders.size()) + " PSD blocks, " +
         std::to_string(rotated) + " rotated and " + std::to_string(quadratic) + " quadratic cones";
}

}  // namespace

Solution solveWithRegularBackends(const StandardForm& form, const Settings& settings,
                                  std::string& backendName) {
  for (const std::unique_ptr<Backend>& backend : backendsInOrder()) {
    if (!backend->accepts(form)) continue;
    backendName = backend->name();
    return backend->solve(form, settings);
  }
  backendName = "none";
  Solution solution;
  solution.status = SolutionStatus::Unsupported;
  solution.message = "no solver accepts a model with " + describe(form);
  return solution;
}

Solution solveWithFirstAcceptingBackend(const StandardForm& form, const Settings& settings,
                                        std::string& backendName) {
  const std::unique_ptr<Backend>& front = frontBackend();
  if (front && front->accepts(form)) {
    Solution solution = front->solve(form, settings);
    backendName = front->name();
    return solution;
  }
  return solveWithRegularBackends(form, settings, backendName);
}

void testing::putBackendInFront(std::unique_ptr<Backend> backend) {
  frontBackend() = std::move(backend);
}

}  // namespace conic
