#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "conic/Domain.h"
#include "conic/Expr.h"
#include "conic/Matrix.h"
#include "conic/Model.h"
#include "conic/csdp/CsdpBackend.h"

namespace conic {
namespace {

// Theta of C5 stated directly: sqrt(5).
double solveThetaOfC5(SolutionStatus& status) {
  const int n = 5;
  Model M("sdp");
  auto X = M.variable(Domain::inPSDCone(n + 1));
  M.objective(ObjectiveSense::Maximize,
              Expr::sum(X->slice({1, 1}, {n + 1, n + 1})->pick({0, 1, 2, 3, 4}, {0, 1, 2, 3, 4})));
  M.constraint(X->index(0, 0), Domain::equalsTo(1.0));
  for (int v = 1; v <= n; ++v) {
    M.constraint(Expr::sub(X->index(v, v), X->index(0, v)), Domain::equalsTo(0.0));
    M.constraint(X->index(v, v % n + 1), Domain::equalsTo(0.0));
  }
  M.solve();
  status = M.getPrimalSolutionStatus();
  return isSuccess(status) ? M.primalObjValue() : 0.0;
}

// The solver neither reads a parameter file from the working directory nor
// writes to standard output: run in a directory whose param.csdp would stop
// CSDP after one iteration and make it talk, with stdout sent to a file.
TEST(CsdpBackendTest, SilentAndIgnoresParameterFileInWorkingDirectory) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("csdp-quiet-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "param.csdp")
      << "axtol=1.0e-8\natytol=1.0e-8\nobjtol=1.0e-8\npinftol=1.0e8\ndinftol=1.0e8\n"
         "maxiter=1\nminstepfrac=0.90\nmaxstepfrac=0.97\nminstepp=1.0e-8\nminstepd=1.0e-8\n"
         "usexzgap=1\ntweakgap=0\naffine=0\nprintlevel=3\nperturbobj=1\nfastmode=0\n";
  fs::path before = fs::current_path();
  fs::current_path(dir);
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  std::FILE* capture = std::fopen("stdout.txt", "w");
  dup2(fileno(capture), STDOUT_FILENO);

  SolutionStatus status = SolutionStatus::Unknown;
  double theta = solveThetaOfC5(status);

  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(capture);
  std::uintmax_t written = fs::file_size(dir / "stdout.txt");
  fs::current_path(before);
  fs::remove_all(dir);

  EXPECT_EQ(written, 0u);
  EXPECT_EQ(status, SolutionStatus::Optimal);
  EXPECT_NEAR(theta, std::sqrt(5.0), 1e-6);
}

// Each process runs its linear algebra on one thread, whatever the BLAS
// would choose by itself.
TEST(CsdpBackendTest, SolvesWithSingleThreadedBlas) {
  using GetThreads = int (*)();
  auto get = reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
  if (!get) GTEST_SKIP() << "the BLAS in use is not OpenBLAS";
  SolutionStatus status = SolutionStatus::Unknown;
  solveThetaOfC5(status);
  EXPECT_EQ(status, SolutionStatus::Optimal);
  EXPECT_EQ(get(), 1);
}

TEST(CsdpBackendTest, AcceptsOnlyLinearAndSemidefiniteForms) {
  CsdpBackend backend;
  StandardForm form;
  form.numRows = 1;
  form.b = {1.0};
  form.cones = {{ConeKind::Free, 1}, {ConeKind::NonNegative, 2}};
  EXPECT_TRUE(backend.accepts(form));
  form.cones.push_back({ConeKind::RotatedQuadratic, 3});
  EXPECT_FALSE(backend.accepts(form));
  form.cones.pop_back();
  form.numRows = 0;
  EXPECT_FALSE(backend.accepts(form));
}

// A PSD block together with a rotated cone: no backend takes both.
TEST(CsdpBackendTest, ModelThatNoBackendAcceptsIsUnsupported) {
  Model M;
  auto X = M.variable(Domain::inPSDCone(2));
  auto r = M.variable(3);
  M.constraint(r, Domain::inRotatedQCone());
  M.constraint(Expr::sub(X->index(0, 0), r->index(0)), Domain::equalsTo(0.0));
  M.constraint(r->index(1), Domain::equalsTo(1.0));
  M.objective(ObjectiveSense::Minimize, X->index(1, 1));
  M.solve();
  EXPECT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::Unsupported);
  EXPECT_NE(M.getSolverMessage().find("no solver accepts"), std::string::npos);
  EXPECT_THROW(M.primalObjValue(), std::logic_error);
}

TEST(CsdpBackendTest, FreeColumnsAndIterationLimit) {
  // min |y - 3| through y = p - q split internally: y free, t >= y - 3, t >= 3 - y.
  Model M;
  auto y = M.variable(1);
  auto t = M.variable(Domain::greaterThan(0.0, 1));
  M.constraint(Expr::sub(t, Expr::add(y, Expr::constTerm(std::vector<double>{-3.0}))),
               Domain::greaterThan(0.0));
  M.constraint(Expr::add(t, Expr::sub(y, Expr::constTerm(std::vector<double>{3.0}))),
               Domain::greaterThan(0.0));
  M.constraint(y, Domain::lessThan(10.0));
  M.objective(ObjectiveSense::Minimize, t);
  M.solve();
  ASSERT_TRUE(isSuccess(M.getPrimalSolutionStatus()));
  EXPECT_NEAR(y->level()[0], 3.0, 1e-4);

  M.setSolverParam("intpntMaxIterations", 1);
  M.solve();
  EXPECT_EQ(M.getPrimalSolutionStatus(), SolutionStatus::MaxIterations);
}

}  // namespace
}  // namespace conic
