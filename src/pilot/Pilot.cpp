#include "pilot/Pilot.h"

#include <mpi.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bnb/EnvironmentSwitch.h"
#include "bnb/LowerBoundComputation.h"
#include "bnb/NodeRules.h"
#include "bnb/Params.h"
#include "bnb/UpperBoundComputation.h"
#include "conic/BackendSelection.h"
#include "graph/Graph.h"
#include "mpi/MpiCheck.h"
#include "pilot/PilotInput.h"
#include "pilot/PilotMaster.h"
#include "pilot/PilotProcess.h"
#include "pilot/PilotWorker.h"
#include "program/CommandLine.h"
#include "result/Version.h"
#include "run/ProcessState.h"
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
  const int local =
      readInstance(p.run.instance, p.n, m, vertices, edges, error, p.run.reading) == 0 ? 1 : 0;
  int everywhere = 0;
  TARNWICK_MPI_CHECK(MPI_Allreduce(&local, &everywhere, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD));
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

int finalizeWith(int status) {
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return status;
}

}  // namespace

int runPilot(const BoundObjectsFactory& createBoundObjects) {
  return runPilot(PilotRun{}, createBoundObjects);
}

namespace {

const char* const kPilotUsage = "usage: tarnwick-pilot [options] [<instance file> <output prefix>]";

std::string pilotHelp() {
  return std::string(kPilotUsage) +
         "\n\n"
         "The branch and bound of tarnwick with the strongest bound it has: theta\n"
         "tightened by exact subgraph constraints, solved by a bundle method. Run\n"
         "it under mpiexec with at least two processes. Without arguments it\n"
         "solves G_100_015_1.dat in the working directory and writes no file;\n"
         "with an instance and a prefix it also writes <prefix>_result.json.\n\n"
         "  mpiexec -n 8 tarnwick-pilot graph.dat out/graph --time-limit 600\n\n"
         "Options (--name VALUE or --name=VALUE):\n"
         "  --time-limit SECONDS  evaluate no node after SECONDS (default 43200);\n"
         "                        the result says TIME_LIMIT with the bound left\n"
         "  --seed N              seed of every random choice (subgraphs drawn,\n"
         "                        rounding vectors, local search), in the result\n"
         "  --format FORMAT       the instance format: auto (the default), rudy, dimacs\n"
         "  --clique              a maximum clique: stable sets of the complement\n"
         "  --local-search=0|1    as TARNWICK_LOCAL_SEARCH in the environment\n"
         "  --reduce=0|1, --clique-cover=0|1, --components=0|1, --ramp-up=0|1\n"
         "                        the node rules, as TARNWICK_REDUCE,\n"
         "                        TARNWICK_CLIQUE_COVER, TARNWICK_COMPONENTS and\n"
         "                        TARNWICK_RAMP_UP in the environment (all on)\n"
         "  --idle-split=0|1      as TARNWICK_IDLE_SPLIT: a worker with nothing\n"
         "                        queued splits its next node for an idle worker\n"
         "                        (on)\n"
         "  -h, --help            this text\n"
         "Also in the environment: TARNWICK_BUNDLE_EARLY_STOP=0 (bundle runs go on\n"
         "until they converge or reach the iteration limit unless they prune),\n"
         "TARNWICK_SUBGRAPHS=random (subgraphs drawn at random, not where theta\n"
         "violates their constraints most), TARNWICK_SUBGRAPH_COUNTS=K:C,... (the\n"
         "counts of the subgraphs drawn, by order; default 5:60 where theta violates\n"
         "their constraints, the run parameters' 3:500,4:500,5:500 at random),\n"
         "TARNWICK_PILOT_THETA_DECIDES=0 (theta solved to full accuracy at every\n"
         "node, not only decided against the threshold).\n";
}

// Answers a command line that asks for no run, or refuses one: rank 0
// prints, every rank ends with MPI finalised.
int answerWithoutRun(const std::string& text, bool refusal) {
  TARNWICK_MPI_CHECK(MPI_Init(nullptr, nullptr));
  int rank = 0;
  TARNWICK_MPI_CHECK(MPI_Comm_rank(MPI_COMM_WORLD, &rank));
  if (rank == 0) (refusal ? std::cerr : std::cout) << text << std::flush;
  TARNWICK_MPI_CHECK(MPI_Finalize());
  return refusal ? 1 : 0;
}

}  // namespace

int runPilotProgram(const std::vector<std::string>& words,
                    const BoundObjectsFactory& createBoundObjects) {
  if (words.empty()) return runPilot(createBoundObjects);
  const CommandLineParse parse = parseCommandLine(words, PositionalArguments::Optional);
  const CommandLine& line = parse.line;
  std::string problem = parse.error;
  if (problem.empty() && (line.nodeLimit > 0 || line.processes > 0)) {
    problem =
        "--node-limit and --processes are the solver's options; the pilot runs under "
        "mpiexec to the end or its time limit";
  }
  if (!problem.empty()) {
    return answerWithoutRun("tarnwick-pilot: " + problem + "\n" + kPilotUsage +
                                "\n(tarnwick-pilot --help lists the options)\n",
                            true);
  }
  if (line.request == CommandRequest::Help) return answerWithoutRun(pilotHelp(), false);
  if (line.request == CommandRequest::Version) {
    return answerWithoutRun("tarnwick-pilot " + std::string(tarnwickVersion()) + "\n", false);
  }
  applyEnvironmentSwitches(line);
  if (line.seed) setRunSeed(*line.seed);
  PilotRun run;
  if (!line.instance.empty()) run.instance = line.instance;
  run.prefix = line.prefix;
  run.reading.format = line.format;
  run.reading.complement = line.clique;
  run.timeLimitSeconds = line.timeLimitSeconds;
  run.seed = line.seed;
  return runPilot(run, createBoundObjects);
}

namespace {

// The message of the first environment switch that holds a value the run
// cannot take, or empty: a bad engine, tolerance, margin or master solver
// would fail every bound of the tree, so the pilot refuses it before the
// first node.
std::string environmentSwitchError() {
  std::string error;
  for (const char* variable : {"TARNWICK_SDP_ENGINE", "TARNWICK_ORACLE_ENGINE"}) {
    conic::SdpEngine engine = conic::SdpEngine::Auto;
    if (!conic::sdpEngineFromEnvironment(variable, engine, error)) return error;
  }
  for (const char* variable : {"TARNWICK_MASTER_TOLERANCE", "TARNWICK_THETA_MARGIN"}) {
    double value = 0.0;
    if (!unitIntervalFromEnvironment(variable, 0.5, value, error)) return error;
  }
  MasterSolver solver = MasterSolver::InteriorPoint;
  if (!masterSolverFromEnvironment(solver, error)) return error;
  std::map<int, int> counts;
  if (!subgraphCountsFromEnvironment(counts, error)) return error;
  return "";
}

}  // namespace

int runPilot(const PilotRun& run, const BoundObjectsFactory& createBoundObjects) {
  const auto start = std::chrono::steady_clock::now();
  // Before MPI_Init, so that a stop asked for during start-up is not lost.
  installStopSignalHandlers();
  TARNWICK_MPI_CHECK(MPI_Init(nullptr, nullptr));
  // Errors come back as codes, so every call's check can report and abort.
  TARNWICK_MPI_CHECK(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN));
  Process p;
  p.run = run;
  p.start = start;
  TARNWICK_MPI_CHECK(MPI_Comm_rank(MPI_COMM_WORLD, &p.rank));
  TARNWICK_MPI_CHECK(MPI_Comm_size(MPI_COMM_WORLD, &p.size));
  if (p.size < 2) {
    std::cerr << "tarnwick-pilot: needs at least two processes (a master and a worker); "
                 "start it with mpiexec -n P, P >= 2"
              << std::endl;
    return finalizeWith(1);
  }
  read_params();
  p.rules = nodeRulesFromEnvironment();
  const std::string switchError = environmentSwitchError();
  if (!switchError.empty()) {
    if (p.rank == 0) std::cerr << "tarnwick-pilot: " << switchError << std::endl;
    return finalizeWith(1);
  }
  if (!readInstanceEverywhere(p)) {
    return finalizeWith(1);
  }
  p.x.assign(p.n, 0);
  createBoundObjects();
  p.V.assign(p.n, 0);
  if (p.rank == 0) {
    pilot::runMaster(p);
  } else {
    pilot::runWorker(p);
  }
  delete g_lbndComp;
  delete g_ubndComp;
  g_lbndComp = nullptr;
  g_ubndComp = nullptr;
  // As the solver does: a process a signal stopped ends with the status a
  // shell reports for it, after its orderly end.
  return finalizeWith(stopSignal() != 0 ? exitStatusAfterSignal(stopSignal()) : 0);
}
