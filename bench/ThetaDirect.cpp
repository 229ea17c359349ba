#include "ThetaDirect.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "conic/csdp/CsdpBackend.h"

extern "C" {
#include <csdp/declarations.h>
}

namespace {

template <typename T>
T* allocate(std::size_t count) {
  return static_cast<T*>(std::calloc(count, sizeof(T)));
}

// One constraint with the given upper-triangle entries (1-based) of the
// single block of order `order`.
void setConstraint(constraintmatrix& constraint, int number, int order,
                   const std::vector<std::pair<std::pair<int, int>, double>>& entries) {
  sparseblock* block = allocate<sparseblock>(1);
  int count = static_cast<int>(entries.size());
  block->entries = allocate<double>(count + 1);
  block->iindices = allocate<int>(count + 1);
  block->jindices = allocate<int>(count + 1);
  for (int t = 0; t < count; ++t) {
    block->iindices[t + 1] = entries[t].first.first;
    block->jindices[t + 1] = entries[t].first.second;
    block->entries[t + 1] = entries[t].second;
  }
  block->numentries = count;
  block->blocknum = 1;
  block->blocksize = order;
  block->constraintnum = number;
  constraint.blocks = block;
}

// CSDP's driver prints its log on standard output; the benchmark's own
// lines must stay alone there.
class StdoutSilenced {
 public:
  StdoutSilenced() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~StdoutSilenced() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

}  // namespace

DirectResult solveThetaDirectly(int n, const std::vector<Edge>& edges) {
  std::set<std::pair<int, int>> simple;
  for (const Edge& e : edges)
    if (e.vertex1 != e.vertex2)
      simple.insert({std::min(e.vertex1, e.vertex2), std::max(e.vertex1, e.vertex2)});
  auto start = std::chrono::steady_clock::now();
  long long iterationsBefore = conic::CsdpBackend::totalIterations();
  const int order = n + 1;
  const int k = 1 + n + static_cast<int>(simple.size());

  blockmatrix C;
  C.nblocks = 1;
  C.blocks = allocate<blockrec>(2);
  C.blocks[1].blockcategory = MATRIX;
  C.blocks[1].blocksize = order;
  C.blocks[1].data.mat = allocate<double>(std::size_t(order) * order);
  for (int v = 2; v <= order; ++v) C.blocks[1].data.mat[ijtok(v, v, order)] = 1.0;

  double* a = allocate<double>(k + 1);
  constraintmatrix* constraints = allocate<constraintmatrix>(k + 1);
  a[1] = 1.0;
  setConstraint(constraints[1], 1, order, {{{1, 1}, 1.0}});
  for (int v = 1; v <= n; ++v)
    setConstraint(constraints[1 + v], 1 + v, order, {{{1, v + 1}, -0.5}, {{v + 1, v + 1}, 1.0}});
  int row = 1 + n;
  for (const auto& [u, w] : simple) {
    ++row;
    setConstraint(constraints[row], row, order, {{{u + 1, w + 1}, 0.5}});
  }

  blockmatrix X, Z;
  double* y = nullptr;
  double pobj = 0.0;
  double dobj = 0.0;
  initsoln(order, k, C, a, constraints, &X, &y, &Z);
  DirectResult result;
  {
    StdoutSilenced silenced;
    result.returnCode = easy_sdp(order, k, C, a, constraints, 0.0, &X, &y, &Z, &pobj, &dobj);
  }
  free_prob(order, k, C, a, constraints, X, y, Z);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.value = pobj;
  result.iterations = conic::CsdpBackend::totalIterations() - iterationsBefore;
  return result;
}
