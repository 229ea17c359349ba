#pragma once

// The exit statuses of both programs, one for each way a run can end, so
// that a script can tell a proven optimum from every other end.

// The optimum is proven and every file was written.
constexpr int kExitOptimal = 0;
// Bad input or options, or a run refused before its search (a single
// process, an output prefix that cannot be written, a graph too large).
constexpr int kExitBadInput = 1;
// The time or node limit ended the search: the best set and a proven bound,
// no proof of optimality.
constexpr int kExitLimitReached = 2;
// Every report is complete on standard output, but a file could not be
// written.
constexpr int kExitOutputFileNotWritten = 3;
// A worker failed or died: the best set and a proven bound, no proof.
constexpr int kExitFailed = 4;
// After a signal the status is 128 + its number (exitStatusAfterSignal in
// run/StopSignal.h), as a shell reports a process that signal ended.
