#pragma once

// The times of a run, in seconds, and the clock they are measured on.

// The master writes the start-information file once after five minutes, a
// temporary-solution file every hour, and ends the run after twelve hours.
constexpr int kFiveMinutes = 300;
constexpr int kHour = 3600;
constexpr int kTimeLimitSeconds = 43200;

// The master's thresholds for those files: the start-information file is
// written after FIVE_MINUTES, the next temporary-solution file after HOUR.
// Set to kFiveMinutes and kHour; only the master moves them on. The run
// ends at its deadline (run/Deadline.h): kTimeLimitSeconds after its start
// unless the options set another limit.
extern int FIVE_MINUTES;
extern int HOUR;

// Monotonic wall clock in seconds since an arbitrary origin. MPI_Wtime is not
// used because the start time is read before MPI is initialised.
double wallClockSeconds();

// Processor seconds this process has used since it started.
double processorSeconds();
