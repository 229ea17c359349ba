#pragma once

#include <mpi.h>

// Every MPI call of both programs goes through this check: on an error code it
// prints the call, file, line and code on standard error and aborts the whole
// job, so no rank is left waiting for one that has failed.
#define CHECK_MPI(call) checkMpiResult((call), #call, __FILE__, __LINE__)

void checkMpiResult(int result, const char* call, const char* file, int line);
