#pragma once

// The state each process of a run holds for its whole life: the two bound
// objects the program sets up at start-up, the size of the best stable set the
// process knows, and the counters the bound code increments (never reset).
// One set per MPI process; each process is single-threaded, and processes
// share nothing of it but what their messages carry.

class LowerBoundComputation;
class UpperBoundComputation;

extern LowerBoundComputation* g_lbndComp;
extern UpperBoundComputation* g_ubndComp;
// Size of the best stable set known to this process.
extern int g_lowerBound;
// Incremented by the bound code, never reset.
extern int counterBoundComputationFailed;
extern int counterSolutionNearOptimal;
