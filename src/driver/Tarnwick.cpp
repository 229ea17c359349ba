#include "driver/Tarnwick.h"

#include <mpi.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bnb/LowerBoundComputation.h"
#include "bnb/Params.h"
#include "bnb/UpperBoundComputation.h"
#include "conic/BackendSelection.h"
#include "driver/MasterScheduler.h"
#include "driver/MessageTags.h"
#include "driver/ProcessCensus.h"
#include "driver/WorkerLoop.h"
#include "mpi/MpiCheck.h"
#include "program/CommandLine.h"
#include "program/SelfLaunch.h"
#include "result/Version.h"
#include "run/ProcessState.h"
#include "run/RunClock.h"
#include "run/RunSeed.h"
#include "run/StopSignal.h"

namespace {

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

// The answer to `tarnwick --help` or `tarnwick --version`.
std::string informationText(CommandRequest request) {
  return request == CommandRequest::Help ? helpText()
                                         : "tarnwick " + std::string(tarnwickVersion()) + "\n";
}

std::string usageError(const CommandLineParse& parse) {
  return "tarnwick: " + parse.error + "\n" + kUsageLine + "\n(tarnwick --help lists the options)";
}

// Started without a launcher: answers the command line by itself, or
// starts the job through mpiexec, which replaces this process.
int launchJob(char** argv, const CommandLineParse& parse) {
  if (!parse.ok()) {
    std::cerr << usageError(parse) << std::endl;
    return 1;
  }
  if (parse.line.request != CommandRequest::Run) {
    std::cout << informationText(parse.line.request) << std::flush;
    return 0;
  }
  const std::string failure = relaunchThroughMpiexec(argv, parse.line.processes);
  std::cerr << "tarnwick: " << failure << std::endl;
  return 1;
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
  // Every rank reads the same words; only rank 0 says what came of them.
  const CommandLineParse parse = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (startedWithoutLauncher()) {
    return launchJob(argv, parse);
  }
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
  if (!parse.ok()) {
    return refuse(rank, usageError(parse).c_str());
  }
  const CommandLine& line = parse.line;
  if (line.request != CommandRequest::Run) {
    // Rank 0 answers on standard output and every rank ends with status 0.
    if (rank == kMaster) {
      std::cout << informationText(line.request) << std::flush;
    }
    TARNWICK_MPI_CHECK(MPI_Finalize());
    return 0;
  }
  if (processCount < 2) {
    return refuse(rank,
                  "tarnwick needs at least two processes (one master and one worker), "
                  "e.g. mpiexec -n 2 tarnwick <instance file> <output prefix>");
  }
  applyEnvironmentSwitches(line);
  TIME_LIMIT = line.timeLimitSeconds;
  if (line.seed) {
    setRunSeed(*line.seed);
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
    // The reports name the instance and the prefix as the first two
    // arguments, wherever the options stood.
    std::string instance = line.instance;
    std::string prefix = line.prefix;
    char* runArguments[] = {argv[0], instance.data(), prefix.data(), nullptr};
    const MasterSettings settings{{line.format, line.clique}, line.nodeLimit, line.seed};
    end = MasterScheduler(runArguments, processCount,
                          {setup.clock, startTime, timeOrigin, wallStart}, census, settings)
              .run();
  } else {
    WorkerLoop(rank).run();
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
