#pragma once

#include <functional>

#include "result/ProcessFigures.h"

// The figures each worker sends the master once, after its stop message, for
// the result file.

// Worker side.
void sendFigures(const ProcessFigures& figures);

// Master side: receives the figures of `expected` stopped workers, in any
// order, until all are in or `keepWaiting` returns false. Returns their sum;
// `received` is how many arrived.
ProcessFigures receiveFigures(int expected, const std::function<bool()>& keepWaiting,
                              int& received);
