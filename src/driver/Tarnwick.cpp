#include "driver/Tarnwick.h"

#include <mpi.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "bnb/DriverGlobals.h"
#include "bnb/LowerBoundComputation.h"
#include "bnb/Params.h"
#include "bnb/UpperBoundComputation.h"
#include "driver/MasterScheduler.h"
#include "driver/MpiCheck.h"
#include "driver/WorkerLoop.h"

int FIVE_MINUTES = 300;
int HOUR = 3600;

namespace {

constexpr int kMaster = 0;

// A process that leaves through exit() while MPI is running (the instance
// reader does on a defect) would leave the other ranks waiting for it
// forever; aborting the job ends them all with the same status.
void abortJobUnlessFinalized() {
  int initialized = 0;
  int finalized = 0;
  MPI_Initialized(&initialized);
  MPI_Finalized(&finalized);
  if (initialized != 0 && finalized == 0) {
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
}

// Ends a run that cannot start: rank 0 says why, every rank exits with 1.
int refuse(int rank, const char* reason) {
  if (rank == kMaster) {
    std::cerr << reason << std::endl;
  }
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return 1;
}

void deleteBoundComputations() {
  delete g_lbndComp;
  delete g_ubndComp;
  g_lbndComp = nullptr;
  g_ubndComp = nullptr;
}

}  // namespace

double wallClockSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int runTarnwick(int argc, char** argv, const RunSetup& setup) {
  const double startTime = setup.clock();
  const double timeOrigin = setup.clock();
  TARNWICK_MPI_CHECK(MPI_Init(nullptr, nullptr));
  TARNWICK_MPI_CHECK(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN));
  std::atexit(abortJobUnlessFinalized);
  int processCount = 0;
  int rank = 0;
  TARNWICK_MPI_CHECK(MPI_Comm_size(MPI_COMM_WORLD, &processCount));
  TARNWICK_MPI_CHECK(MPI_Comm_rank(MPI_COMM_WORLD, &rank));
  if (argc < 3) {
    return refuse(rank, "usage: tarnwick <instance file> <output prefix>");
  }
  if (processCount < 2) {
    return refuse(rank,
                  "tarnwick needs at least two processes (one master and one worker), "
                  "e.g. mpiexec -n 2 tarnwick <instance file> <output prefix>");
  }
  read_params();
  setup.createBoundComputations();
  g_lowerBound = 0;
  if (rank == kMaster) {
    MasterScheduler(argv, processCount, startTime, timeOrigin, setup.clock).run();
  } else {
    WorkerLoop(rank).run();
  }
  deleteBoundComputations();
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return 0;
}
