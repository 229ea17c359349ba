// The solver with a cap on the size of one allocation, as a process short of
// memory meets it: on the ranks that TARNWICK_ALLOCATION_CAP names ("master"
// or "workers", then the cap in bytes), every operator new of more bytes
// throws std::bad_alloc. A test program only.
#include <cstdlib>
#include <cstring>
#include <new>

#include "bnb/BoundComputationTrivial.h"
#include "driver/Tarnwick.h"
#include "options/Options.h"
#include "run/ProcessState.h"
#include "run/RunClock.h"

namespace {

// Read once, at the first allocation; the environment is there before main.
std::size_t capOfThisRank() {
  const char* setting = std::getenv("TARNWICK_ALLOCATION_CAP");
  const char* rank = std::getenv("OMPI_COMM_WORLD_RANK");
  if (setting == nullptr || rank == nullptr) {
    return 0;
  }
  const bool master = std::strcmp(rank, "0") == 0;
  const char* bytes = std::strchr(setting, ' ');
  if (bytes == nullptr) {
    return 0;
  }
  const bool named =
      std::strncmp(setting, master ? "master " : "workers ", bytes - setting + 1) == 0;
  return named ? std::strtoull(bytes + 1, nullptr, 10) : 0;
}

bool refused(std::size_t size) {
  static const std::size_t cap = capOfThisRank();
  return cap > 0 && size > cap;
}

void createTrivialBounds(const Options& /*options*/) {
  g_lbndComp = new BoundComputationTrivial();
  g_ubndComp = new BoundComputationTrivial();
}

}  // namespace

void* operator new(std::size_t size) {
  if (refused(size)) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size > 0 ? size : 1)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

int main(int argc, char** argv) {
  return runTarnwick(argc, argv, {createTrivialBounds, wallClockSeconds});
}
