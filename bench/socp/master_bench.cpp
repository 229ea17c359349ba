// Solves one bundle master problem on a random graph with the
// second-order-cone backend and reports its size and the solve time.
//
//   master-bench [n [edge-probability [bundle-size [seed [per-size-count [repeats]]]]]]
//
// Defaults: G(100, 0.15), 30 bundle elements, 500 subgraphs each of sizes 3, 4, 5,
// one solve. With repeats the fastest wall-clock and processor times are
// reported, which on a shared machine are the ones closest to the solver's own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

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

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100;
  const double p = argc > 2 ? std::atof(argv[2]) : 0.15;
  const int m = argc > 3 ? std::atoi(argv[3]) : 30;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atol(argv[4])) : 1u;
  const int perSize = argc > 5 ? std::atoi(argv[5]) : 500;
  const int repeats = argc > 6 ? std::max(1, std::atoi(argv[6])) : 1;

  const fixtures::MasterProblem master =
      fixtures::MasterProblem::random(n, p, {{3, perSize}, {4, perSize}, {5, perSize}}, m, seed);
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
