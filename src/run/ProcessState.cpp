#include "run/ProcessState.h"

LowerBoundComputation* g_lbndComp = nullptr;
UpperBoundComputation* g_ubndComp = nullptr;
int g_lowerBound = 0;
int counterBoundComputationFailed = 0;
int counterSolutionNearOptimal = 0;
