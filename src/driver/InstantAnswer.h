#pragma once

#include <optional>

#include "driver/MasterScheduler.h"
#include "options/OptionReading.h"

// A run started without a launcher first tries to settle its instance in the
// launching process, without any job: a graph that the combinatorial rules
// decide (the safe and LP reductions, small components, the bitset search)
// needs no semidefinite bound, and a job's start alone costs more than such
// a graph's whole answer.
//
// The instance is read and the prefix checked and locked exactly as the
// master does, and a proven optimum is reported as a job reports it (the
// console report, the optimum's file, the result file of one process and one
// node, the progress table and its result line). Only an answer the rules
// prove, checked once more as a stable set of the input, counts; anything
// else leaves the prefix as the job will find it, its lock released.

// Returns the run's exit status when the run ended here: an optimum
// reported, a prefix or instance refused, a stop by a signal. None when the
// job has to start: invocation.options.instantSeconds is 0, or the
// attempt ran out of its time, or it found nothing it could prove.
std::optional<int> answerAtOnce(const Invocation& invocation, const char* program,
                                const MasterTimes& times);
