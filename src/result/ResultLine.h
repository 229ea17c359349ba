#pragma once

#include <string>

// The one line that sums up how a run ended, the same for both programs:
// "result: STATUS  value V  best bound B  nodes N  seconds S" (a whole bound
// as an integer, another with four decimals; seconds with two), without the
// line break.
std::string resultLine(const char* status, int value, double bestBound, long long nodes,
                       double seconds);
