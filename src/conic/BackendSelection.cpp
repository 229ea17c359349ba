#include "conic/BackendSelection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "conic/csdp/CsdpBackend.h"
#include "conic/firstorder/FirstOrderBackend.h"
#include "conic/socp/SocpBackend.h"

namespace conic {

namespace {

// The cost model of the automatic choice (firstOrderIsCheaper): seconds of
// CSDP per unit of its work, seconds of one first-order iteration per unit,
// first-order iterations of a node's solve at density 1 (the mean of a
// node that is pruned and one that clearly stays open, doubled: the nodes
// of whole trees lie nearer their threshold than those single solves), and
// how many times as many a full-accuracy solve needs.
constexpr double kInteriorPointScale = 6.4e-8;
constexpr double kIterationScale = 3.0e-7;
constexpr double kTreeIterations = 2.0 * 52.0;
constexpr double kFullAccuracyIterations = 3.5;

// In order of preference: the first-order engine when asked for (for the
// forms it accepts), CSDP for anything with PSD blocks or only linear
// columns, the second-order-cone method for cone forms.
std::vector<std::unique_ptr<Backend>> backendsInOrder(SdpEngine engine) {
  std::vector<std::unique_ptr<Backend>> backends;
  if (engine == SdpEngine::FirstOrder) backends.push_back(std::make_unique<FirstOrderBackend>());
  backends.push_back(std::make_unique<CsdpBackend>());
  backends.push_back(std::make_unique<SocpBackend>());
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

bool firstOrderIsCheaper(const StandardForm& form, const Settings& settings) {
  if (form.psdOrders.size() != 1) return false;
  const double n = form.psdOrders[0];
  const double m = form.numRows;
  // Seconds on one core, fitted to theta solves of G(n, p) for n from 60 to
  // 200 and p from 0.05 to 0.3 (bench/RESULTS.md), each within about 2x.
  // The interior-point method: the dense Schur complement of order m, built
  // and factored in each of a near-constant number of iterations.
  const double interiorPoint = kInteriorPointScale * std::pow(m * m * m / 3.0 + m * m * n, 0.8);
  // The first-order method: one range-limited eigendecomposition of order
  // n per iteration, a little dearer on denser nodes (more of the spectrum
  // is projected), and more iterations the sparser the node (2 (m - n) /
  // n^2 is near the edge density for the theta model).
  const double density = std::clamp(2.0 * (m - n) / (n * n), 0.02, 1.0);
  const double perIteration = kIterationScale * std::pow(n, 1.94) * std::pow(density, 0.4);
  double iterations = kTreeIterations * std::pow(density, -0.57);
  if (std::isnan(settings.decisionThreshold)) iterations *= kFullAccuracyIterations;
  return iterations * perIteration < interiorPoint;
}

bool parseSdpEngine(const std::string& name, SdpEngine& engine, std::string& message) {
  if (name == "csdp") {
    engine = SdpEngine::Csdp;
  } else if (name == "first-order") {
    engine = SdpEngine::FirstOrder;
  } else if (name == "auto") {
    engine = SdpEngine::Auto;
  } else {
    message = "\"" + name + "\" is none of csdp, first-order, auto";
    return false;
  }
  return true;
}

const char* sdpEngineName(SdpEngine engine) {
  switch (engine) {
    case SdpEngine::Csdp:
      return "csdp";
    case SdpEngine::FirstOrder:
      return "first-order";
    case SdpEngine::Auto:
      break;
  }
  return "auto";
}

double sdpMemoryEstimateBytes(SdpEngine engine, double blockOrder, double rows,
                              bool decidesThreshold) {
  if (engine == SdpEngine::Auto) {
    StandardForm form;
    form.psdOrders = {static_cast<int>(blockOrder)};
    form.numRows = static_cast<int>(std::min(rows, 2147483647.0));
    Settings settings;
    if (decidesThreshold) settings.decisionThreshold = 0.0;
    engine = firstOrderIsCheaper(form, settings) ? SdpEngine::FirstOrder : SdpEngine::Csdp;
  }
  return engine == SdpEngine::FirstOrder ? FirstOrderBackend::memoryEstimateBytes(rows, blockOrder)
                                         : CsdpBackend::memoryEstimateBytes(rows, blockOrder);
}

Solution solveWithRegularBackends(const StandardForm& form, const Settings& settings,
                                  std::string& backendName) {
  SdpEngine engine = SdpEngine::Csdp;
  std::string message;
  if (!parseSdpEngine(settings.sdpEngine.empty() ? "auto" : settings.sdpEngine, engine, message)) {
    backendName = "none";
    Solution solution;
    solution.status = SolutionStatus::Unsupported;
    solution.message = message;
    return solution;
  }
  if (engine == SdpEngine::Auto)
    engine = firstOrderIsCheaper(form, settings) ? SdpEngine::FirstOrder : SdpEngine::Csdp;
  for (const std::unique_ptr<Backend>& backend : backendsInOrder(engine)) {
    if (!backend->accepts(form)) continue;
    backendName = backend->name();
    auto start = std::chrono::steady_clock::now();
    Solution solution = backend->solve(form, settings);
    solution.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return solution;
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
