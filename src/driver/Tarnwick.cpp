#include "driver/Tarnwick.h"

#include <mpi.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "bnb/LowerBoundComputation.h"
#include "bnb/Params.h"
#include "bnb/ProcessState.h"
#include "bnb/UpperBoundComputation.h"
#include "conic/BackendSelection.h"
#include "driver/MasterScheduler.h"
#include "driver/MessageTags.h"
#include "driver/ProcessCensus.h"
#include "driver/RunClock.h"
#include "driver/StopSignal.h"
#include "driver/Version.h"
#include "driver/WorkerLoop.h"
#include "mpi/MpiCheck.h"

namespace {

const char* const kUsage = "usage: tarnwick <instance file> <output prefix>";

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

// `tarnwick --help` and `tarnwick --version`: rank 0 answers on standard
// output and every rank ends with status 0.
bool answersInformationRequest(int argc, char** argv, int rank) {
  if (argc != 2) {
    return false;
  }
  const bool help = std::strcmp(argv[1], "--help") == 0;
  if (!help && std::strcmp(argv[1], "--version") != 0) {
    return false;
  }
  if (rank == kMaster) {
    if (help) {
      std::cout << kUsage << "\n\n"
                << "Finds a maximum stable set of the graph in the instance file (rudy or\n"
                   "DIMACS) exactly, as one MPI job of at least two processes: rank 0 is the\n"
                   "master, every other rank a worker. Reports go to standard output and to\n"
                   "files named by the output prefix; a progress table goes to standard error\n"
                   "(TARNWICK_PROGRESS=0 switches it off). SIGTERM or SIGINT stop the run with\n"
                   "the best stable set so far in <prefix>_solve_interrupted.txt.\n\n"
                   "  mpiexec -n 8 tarnwick graph.dat out/graph\n\n"
                   "  --help      this text\n"
                   "  --version   the version\n";
    } else {
      std::cout << "tarnwick " << tarnwickVersion() << "\n";
    }
    std::cout.flush();
  }
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return true;
}

void deleteBoundComputations() {
  delete g_lbndComp;
  delete g_ubndComp;
  g_lbndComp = nullptr;
  g_ubndComp = nullptr;
}

}  // namespace

int runTarnwick(int argc, char** argv, const RunSetup& setup) {
  const double wallStart = wallClockSeconds();
  const double startTime = setup.clock();
  const double timeOrigin = setup.clock();
  // Before MPI_Init, which takes a while on a loaded machine: a stop asked
  // for meanwhile is seen as soon as the master looks.
  installStopSignalHandlers();
  TARNWICK_MPI_CHECK(MPI_Init(nullptr, nullptr));
  TARNWICK_MPI_CHECK(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN));
  std::atexit(abortJobUnlessFinalized);
  int processCount = 0;
  int rank = 0;
  TARNWICK_MPI_CHECK(MPI_Comm_size(MPI_COMM_WORLD, &processCount));
  TARNWICK_MPI_CHECK(MPI_Comm_rank(MPI_COMM_WORLD, &rank));
  if (answersInformationRequest(argc, argv, rank)) {
    return 0;
  }
  if (argc < 3) {
    return refuse(rank, kUsage);
  }
  if (processCount < 2) {
    return refuse(rank,
                  "tarnwick needs at least two processes (one master and one worker), "
                  "e.g. mpiexec -n 2 tarnwick <instance file> <output prefix>");
  }
  conic::SdpEngine engine = conic::SdpEngine::Auto;
  std::string engineMessage;
  if (!conic::sdpEngineFromEnvironment(engine, engineMessage)) {
    return refuse(rank, engineMessage.c_str());
  }
  read_params();
  const ProcessCensus census = takeProcessCensus();
  setup.createBoundComputations();
  g_lowerBound = 0;
  MasterEnd end;
  if (rank == kMaster) {
    end =
        MasterScheduler(argv, processCount, {setup.clock, startTime, timeOrigin, wallStart}, census)
            .run();
  } else {
    end.exitStatus = WorkerLoop(rank).run();
  }
  if (!end.everyWorkerStopped) {
    // Workers still inside a bound computation cannot hear a stop message,
    // and a dead one never will; the master's files are written, so the job
    // ends here, with the status of the end.
    std::cout.flush();
    MPI_Abort(MPI_COMM_WORLD, end.exitStatus);
  }
  deleteBoundComputations();
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return end.exitStatus;
}
