#pragma once

// Process-wide state that both drivers set up and the node and bound code
// read and update. One set per MPI process; each process is single-threaded.

class LowerBoundComputation;
class UpperBoundComputation;

extern LowerBoundComputation* g_lbndComp;
extern UpperBoundComputation* g_ubndComp;
// Size of the best stable set known to this process.
extern int g_lowerBound;
// Incremented by the bound code, never reset.
extern int counterBoundComputationFailed;
extern int counterMosekSolutionNearOptimal;
