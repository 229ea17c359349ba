#pragma once

#include "pilot/PilotProcess.h"

namespace pilot {

// Rank 0 of a pilot run: bounds the whole graph for the start-up set, sends
// the root to rank 1, brokers idle workers and collects their stable sets
// until every worker is idle, then gathers the workers' summaries, prints
// the report and writes the result file when there is a prefix.
void runMaster(Process& p);

}  // namespace pilot
