#include "pilot/Pilot.h"

#include <mpi.h>

#include <chrono>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "bnb/LowerBoundComputation.h"
#include "bnb/NodeRules.h"
#include "bnb/Params.h"
#include "bnb/UpperBoundComputation.h"
#include "graph/Graph.h"
#include "mpi/MpiCheck.h"
#include "options/OptionReading.h"
#include "pilot/PilotInput.h"
#include "pilot/PilotMaster.h"
#include "pilot/PilotProcess.h"
#include "pilot/PilotWorker.h"
#include "program/SelfLaunch.h"
#include "result/OutputFiles.h"
#include "result/PrefixLock.h"
#include "result/Version.h"
#include "run/Deadline.h"
#include "run/ProcessState.h"
#include "run/ProgramName.h"
#include "run/RunClock.h"
#include "run/RunSeed.h"
#include "run/StopSignal.h"

namespace {

using pilot::Process;

// Every rank reads the file itself; the job goes on only if all of them
// succeeded, and only rank 0 says why it does not.
bool readInstanceEverywhere(Process& p) {
  int m = 0;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::string error;
  const int local = readInstance(p.run.instance, p.n, m, vertices, edges, error,
                                 InstanceReading{p.run.options.format, p.run.options.clique}) == 0
                        ? 1
                        : 0;
  int everywhere = 0;
  CHECK_MPI(MPI_Allreduce(&local, &everywhere, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD));
  if (everywhere == 1) {
    p.m = m;
    p.G = Graph(vertices, edges);
    return true;
  }
  if (p.rank == 0) {
    std::cout << (local == 1 ? std::string("tarnwick-pilot: ") + p.run.instance +
                                   " could not be read by every process"
                             : error)
              << std::endl;
  }
  return false;
}

// Rank 0 checks the prefix of a run that writes a result file and locks it
// for the run, as the solver does, before any rank reads or solves: a result
// that cannot be written would be lost only after the whole search. The job
// goes on only if it could.
bool claimPrefix(const Process& p, PrefixLock& lock) {
  int claimed = 1;
  if (p.rank == 0 && !p.run.prefix.empty()) {
    std::string problem = outputPrefixProblem(p.run.prefix);
    if (problem.empty()) {
      problem = instanceAmongOutput(p.run.prefix, p.run.instance, RunFiles::ResultOnly);
    }
    if (problem.empty()) {
      problem = lock.take(p.run.prefix);
    }
    if (!problem.empty()) {
      std::cerr << problem << std::endl;
      claimed = 0;
    }
  }
  CHECK_MPI(MPI_Bcast(&claimed, 1, MPI_INT, 0, MPI_COMM_WORLD));
  return claimed == 1;
}

int finalizeWith(int status) {
  CHECK_MPI(MPI_Finalize());
  return status;
}

const char* const kPilotUsage = "usage: tarnwick-pilot [options] [<instance file> <output prefix>]";

std::string pilotHelp() {
  return std::string(kPilotUsage) +
         "\n\n"
         "The branch and bound of tarnwick with the strongest bound it has: theta\n"
         "tightened by exact subgraph constraints, solved by a bundle method. Run\n"
         "it under mpiexec with at least two processes; started without mpiexec it\n"
         "starts the job itself, one process per core it may use. Without\n"
         "arguments it solves G_100_015_1.dat in the working directory and writes\n"
         "no file; with an instance and a prefix it also writes\n"
         "<prefix>_result.json. The report goes to standard output, the one-line\n"
         "result to standard error. Exit status: 0 a proven optimum, 1 bad input or\n"
         "options, 2 the time limit, 3 the result file not written (in place of 0\n"
         "or 2), 128 + N after signal N.\n\n"
         "  tarnwick-pilot graph.dat out/graph\n"
         "  mpiexec -n 8 tarnwick-pilot graph.dat out/graph --time-limit 600\n\n"
         "Options (--name VALUE or --name=VALUE):\n" +
         optionsHelp(Program::Pilot);
}

std::string usageError(const OptionReading& reading) {
  return "tarnwick-pilot: " + reading.error + "\n" + kPilotUsage +
         "\n(tarnwick-pilot --help lists the options)\n";
}

// The answer to --help or --version.
std::string informationText(CommandRequest request) {
  return request == CommandRequest::Help
             ? pilotHelp()
             : "tarnwick-pilot " + std::string(tarnwickVersion()) + "\n";
}

// Started without a launcher: answers the command line by itself, or
// starts the job through mpiexec, which replaces this process.
int launchJob(char** argv, const OptionReading& reading) {
  const CommandRequest request = reading.invocation.request;
  return answerOrStartJob(
      argv, reading.ok() ? "" : usageError(reading),
      reading.ok() && request != CommandRequest::Run ? informationText(request) : "",
      reading.invocation.options.processes);
}

// Answers a command line that asks for no run, or refuses one: rank 0
// prints, every rank ends with MPI finalised.
int answerWithoutRun(const std::string& text, bool refusal) {
  CHECK_MPI(MPI_Init(nullptr, nullptr));
  int rank = 0;
  CHECK_MPI(MPI_Comm_rank(MPI_COMM_WORLD, &rank));
  if (rank == 0) (refusal ? std::cerr : std::cout) << text << std::flush;
  CHECK_MPI(MPI_Finalize());
  return refusal ? 1 : 0;
}

}  // namespace

int runPilotProgram(int argc, char** argv, const BoundObjectsFactory& createBoundObjects) {
  // The messages of the code shared with the solver name this program, the
  // self-launch's among them.
  setProgramName("tarnwick-pilot");
  const std::vector<std::string> words(argv + 1, argv + argc);
  // A bad value of any setting, from the words or the environment, would
  // fail every bound of the tree: it is refused before the first node.
  const OptionReading reading = readOptions(words, Program::Pilot, PositionalArguments::Optional);
  if (startedWithoutLauncher()) return launchJob(argv, reading);
  if (!reading.ok()) return answerWithoutRun(usageError(reading), true);
  const Invocation& invocation = reading.invocation;
  if (invocation.request != CommandRequest::Run) {
    return answerWithoutRun(informationText(invocation.request), false);
  }
  const Options& options = invocation.options;
  if (options.seed) setRunSeed(*options.seed);
  PilotRun run;
  run.options = options;
  if (words.empty()) {
    // The run of old: the fixed instance, to its end.
    run.options.timeLimitSeconds = std::numeric_limits<double>::infinity();
    return runPilot(run, createBoundObjects);
  }
  if (!invocation.instance.empty()) run.instance = invocation.instance;
  run.prefix = invocation.prefix;
  return runPilot(run, createBoundObjects);
}

int runPilot(const PilotRun& run, const BoundObjectsFactory& createBoundObjects) {
  const auto start = std::chrono::steady_clock::now();
  const double wallStart = wallClockSeconds();
  // Before MPI_Init, so that a stop asked for during start-up is not lost.
  installStopSignalHandlers();
  CHECK_MPI(MPI_Init(nullptr, nullptr));
  // Errors come back as codes, so every call's check can report and abort.
  CHECK_MPI(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN));
  Process p;
  p.run = run;
  p.start = start;
  CHECK_MPI(MPI_Comm_rank(MPI_COMM_WORLD, &p.rank));
  CHECK_MPI(MPI_Comm_size(MPI_COMM_WORLD, &p.size));
  // A worker past its deadline stops by itself, so its deadline must not
  // come before the master's: a launcher may start it first. Counted from a
  // barrier that every rank passes after the master has started, it never
  // does. The bounds' long solves poll the same deadline between iterations.
  CHECK_MPI(MPI_Barrier(MPI_COMM_WORLD));
  const double origin = p.rank == 0 ? wallStart : wallClockSeconds();
  p.deadline = Deadline(wallClockSeconds, origin, run.options.timeLimitSeconds);
  setProcessDeadline(p.deadline);
  if (p.size < 2) {
    std::cerr << "tarnwick-pilot: needs at least two processes (a master and a worker); "
                 "start it with mpiexec -n P, P >= 2"
              << std::endl;
    return finalizeWith(1);
  }
  // Held by rank 0 until this process ends.
  PrefixLock lock;
  if (!claimPrefix(p, lock)) {
    return finalizeWith(1);
  }
  read_params();
  if (!readInstanceEverywhere(p)) {
    return finalizeWith(1);
  }
  p.x.assign(p.n, 0);
  createBoundObjects(run.options);
  p.V.assign(p.n, 0);
  // As the solver does: a process a signal stopped ends with the status a
  // shell reports for it, after its orderly end.
  int status = 0;
  if (p.rank == 0) {
    status = pilot::runMaster(p);
    // The result file is final: the lock goes now, not after MPI_Finalize,
    // which a launcher that ends the job after a signal may not wait for.
    lock.release();
  } else {
    pilot::runWorker(p);
    status = stopSignal() != 0 ? exitStatusAfterSignal(stopSignal()) : 0;
  }
  delete g_lbndComp;
  delete g_ubndComp;
  g_lbndComp = nullptr;
  g_ubndComp = nullptr;
  return finalizeWith(status);
}
