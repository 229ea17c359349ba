#pragma once

#include <cstdint>
#include <optional>

// The seed of every random choice of a run: the rounding's random vectors,
// the random branching rule and the local search. Unset, the rounding and
// the branching rule draw from the clock and the local search from its own
// fixed seed.
void setRunSeed(std::uint64_t seed);
std::optional<std::uint64_t> runSeed();

// The seed for the C library's generator: the run's seed, or the clock.
unsigned cLibrarySeed();
