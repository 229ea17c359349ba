#include "driver/RunClock.h"

#include <chrono>

int FIVE_MINUTES = kFiveMinutes;
int HOUR = kHour;
double TIME_LIMIT = kTimeLimitSeconds;

double wallClockSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
