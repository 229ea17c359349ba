/*
 * Looks the thread setters up by name in the running process, so an absent OpenBLAS or OpenMP is
 * skipped without being linked against.
 */
#include "conic/LinearAlgebraThreads.h"

#include <dlfcn.h>

namespace conic {

namespace {

void callIfLoaded(const char* symbol) {
  using SetThreads = void (*)(int);
  if (void* f = dlsym(RTLD_DEFAULT, symbol)) reinterpret_cast<SetThreads>(f)(1);
}

}  // namespace

void useSingleThreadedLinearAlgebra() {
  callIfLoaded("openblas_set_num_threads");
  callIfLoaded("goto_set_num_threads");
  callIfLoaded("omp_set_num_threads");
}

}  // namespace conic
