#pragma once

#include "pilot/PilotProcess.h"

namespace pilot {

// Rank 0 of a pilot run: bounds the whole graph for the start-up set, sends
// the root to rank 1, brokers idle workers and collects their stable sets
// until every worker is idle, then gathers the workers' summaries, prints
// the report of the end, writes the result file when there is a prefix and
// the one-line result on standard error. Returns the master's exit status:
// 0 for a proven optimum, kExitLimitReached at the time limit, 128 + N
// after signal N.
int runMaster(Process& p);

}  // namespace pilot
