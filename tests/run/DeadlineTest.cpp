#include <gtest/gtest.h>

#include "run/Deadline.h"

namespace {

double now = 0.0;
double scriptedClock() { return now; }

TEST(Deadline, PassesOnceItsClockIsBeyondOriginPlusLimit) {
  now = 100.0;
  const Deadline deadline(scriptedClock, 100.0, 3.0);
  EXPECT_DOUBLE_EQ(deadline.limitSeconds(), 3.0);
  for (const auto& [reading, passed] : {std::pair{100.0, false}, std::pair{103.0, false},
                                        std::pair{103.001, true}, std::pair{1e9, true}}) {
    now = reading;
    EXPECT_EQ(deadline.passed(), passed) << reading;
  }
}

TEST(Deadline, WithoutOneNothingPassesAndTheProcessDeadlineIsTheLastSet) {
  now = 1e300;
  EXPECT_FALSE(Deadline().passed());
  EXPECT_FALSE(processDeadline().passed());
  setProcessDeadline(Deadline(scriptedClock, 0.0, 1.0));
  EXPECT_TRUE(processDeadline().passed());
  now = 0.5;
  EXPECT_FALSE(processDeadline().passed());
  setProcessDeadline(Deadline());
}

}  // namespace
