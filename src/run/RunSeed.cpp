#include "run/RunSeed.h"

#include <ctime>

namespace {

std::optional<std::uint64_t> g_runSeed;

}  // namespace

void setRunSeed(std::uint64_t seed) { g_runSeed = seed; }

std::optional<std::uint64_t> runSeed() { return g_runSeed; }

unsigned cLibrarySeed() {
  return g_runSeed ? static_cast<unsigned>(*g_runSeed ^ (*g_runSeed >> 32))
                   : static_cast<unsigned>(std::time(nullptr));
}
