#include "run/RunClock.h"

#include <chrono>
#include <ctime>

int FIVE_MINUTES = kFiveMinutes;
int HOUR = kHour;

double wallClockSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
