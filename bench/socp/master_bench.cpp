// Solves one bundle master problem on a random graph with the
// second-order-cone backend and reports its size and the solve time.
//
//   master-bench [--first-order] [n [edge-probability [bundle-size [seed
//                [per-size-count [repeats]]]]]]
//
// Defaults: G(100, 0.15), 30 bundle elements, 500 subgraphs each of sizes 3, 4, 5,
// one solve. With repeats the fastest wall-clock and processor times are
// reported, which on a shared machine are the ones closest to the solver's own.
//
// --first-order solves the quadratic programme of the same problem with the
// first-order method instead (to a gap of 1e-6 relative), from the simplices'
// centres; then, on a problem drawn with one bundle column more, the same
// cold solve without that column, and the next bundle
// iteration's two kinds of problem, each cold and from the solution just
// found: the last column added with no linearisation error (a null step),
// and the same with the centre moved to the trial point (a serious step).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bundle/MasterQpFirstOrder.h"
#include "conic/socp/SocpBackend.h"
#include "support/MasterProblem.h"

namespace {

const char* statusName(conic::SolutionStatus status) {
  switch (status) {
    case conic::SolutionStatus::Optimal:
      return "Optimal";
    case conic::SolutionStatus::NearOptimal:
      return "NearOptimal";
    case conic::SolutionStatus::PrimalInfeasible:
      return "PrimalInfeasible";
    case conic::SolutionStatus::DualInfeasible:
      return "DualInfeasible";
    case conic::SolutionStatus::MaxIterations:
      return "MaxIterations";
    case conic::SolutionStatus::NumericalError:
      return "NumericalError";
    default:
      return "Other";
  }
}

}  // namespace

// The first-order solves of the problem (its first bundleSize - 1 columns)
// and of the next bundle iteration's, cold and warm.
int firstOrderBench(const fixtures::MasterProblem& same, const fixtures::MasterProblem& master,
                    int repeats) {
  constexpr double kTolerance = 1e-6;
  constexpr int kMaxIterations = 100000;
  using Vec = std::vector<double>;
  const MasterQpFirstOrder solver(master.stableSetCounts(), master.multiplierCounts(),
                                  master.coefficients());
  const int m = master.bundleSize() - 1;
  const std::vector<Vec> G(master.subgradients().begin(), master.subgradients().begin() + m);
  const Vec V(master.errors().begin(), master.errors().begin() + m);
  const double t = master.step();
  bool allConverged = true;
  auto timed = [&](const char* label, const Vec& centre, const std::vector<Vec>& columns,
                   const Vec& errors, const Vec& alphaStart, const Vec& lambdaStart) {
    MasterQpFirstOrder::Result result;
    double seconds = 0.0;
    for (int r = 0; r < repeats; ++r) {
      const auto start = std::chrono::steady_clock::now();
      result = solver.solve(centre, columns, errors, t, kTolerance, kMaxIterations, alphaStart,
                            lambdaStart);
      const double wall =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      seconds = r == 0 ? wall : std::min(seconds, wall);
    }
    std::printf("%-22s m %2zu  iterations %5d  %s  objective %.10g  gap %.2e  seconds %.3f\n",
                label, columns.size(), result.iterations, result.converged ? "converged" : "limit",
                result.objective, result.gap, seconds);
    allConverged = allConverged && result.converged;
    return result;
  };
  {
    const MasterQpFirstOrder sameSolver(same.stableSetCounts(), same.multiplierCounts(),
                                        same.coefficients());
    double seconds = 0.0;
    MasterQpFirstOrder::Result result;
    for (int r = 0; r < repeats; ++r) {
      const auto start = std::chrono::steady_clock::now();
      result = sameSolver.solve(same.centre(), same.subgradients(), same.errors(), same.step(),
                                kTolerance, kMaxIterations, {}, {});
      const double wall =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      seconds = r == 0 ? wall : std::min(seconds, wall);
    }
    std::printf("%-22s m %2d  iterations %5d  %s  objective %.10g  gap %.2e  seconds %.3f\n",
                "cone form's problem", same.bundleSize(), result.iterations,
                result.converged ? "converged" : "limit", result.objective, result.gap, seconds);
    allConverged = allConverged && result.converged;
  }
  // The new column cuts at the centre (no linearisation error), as the
  // element of a null step's trial point nearly does.
  Vec errors(master.errors());
  errors.back() = 0.0;
  const MasterQpFirstOrder::Result first = timed("cold", master.centre(), G, V, {}, {});
  Vec alphaStart = first.alpha;
  alphaStart.push_back(0.0);
  timed("null step, cold", master.centre(), master.subgradients(), errors, {}, {});
  timed("null step, warm", master.centre(), master.subgradients(), errors, alphaStart,
        first.lambda);
  Vec moved(master.centre());
  for (size_t i = 0; i < moved.size(); ++i) moved[i] -= t * first.combination[i];
  timed("serious step, cold", moved, master.subgradients(), errors, {}, {});
  timed("serious step, warm", moved, master.subgradients(), errors, alphaStart, first.lambda);
  return allConverged ? 0 : 1;
}

int main(int argc, char** argv) {
  bool firstOrder = false;
  if (argc > 1 && std::string(argv[1]) == "--first-order") {
    firstOrder = true;
    --argc;
    ++argv;
  }
  const int n = argc > 1 ? std::atoi(argv[1]) : 100;
  const double p = argc > 2 ? std::atof(argv[2]) : 0.15;
  const int m = argc > 3 ? std::atoi(argv[3]) : 30;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atol(argv[4])) : 1u;
  const int perSize = argc > 5 ? std::atoi(argv[5]) : 500;
  const int repeats = argc > 6 ? std::max(1, std::atoi(argv[6])) : 1;

  const fixtures::MasterProblem master =
      fixtures::MasterProblem::random(n, p, {{3, perSize}, {4, perSize}, {5, perSize}}, m, seed);
  if (firstOrder) {
    std::printf("graph          G(%d, %.3g), seed %u, %d subgraphs\n", n, p, seed,
                master.numSubgraphs());
    return firstOrderBench(
        master,
        fixtures::MasterProblem::random(n, p, {{3, perSize}, {4, perSize}, {5, perSize}},
                                        std::max(m, 1) + 1, seed),
        repeats);
  }
  const conic::StandardForm form = master.form();
  conic::SocpBackend backend;
  conic::Solution solution;
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    solution = backend.solve(form, conic::Settings{});
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds = r == 0 ? wall : std::min(seconds, wall);
    cpuSeconds = r == 0 ? cpu : std::min(cpuSeconds, cpu);
  }

  std::printf("graph          G(%d, %.3g), seed %u\n", n, p, seed);
  std::printf("rows           %d\n", form.numRows);
  std::printf("columns        %d\n", form.numLinear());
  std::printf("cones          %zu\n", form.cones.size());
  std::printf("dense columns  %d\n", backend.denseColumns());
  std::printf("iterations     %d\n", solution.iterations);
  std::printf("status         %s\n", statusName(solution.status));
  std::printf("objective      %.10g\n", solution.primalObjective);
  std::printf("seconds        %.3f\n", seconds);
  std::printf("cpu seconds    %.3f\n", cpuSeconds);
  return conic::isSuccess(solution.status) ? 0 : 1;
}
