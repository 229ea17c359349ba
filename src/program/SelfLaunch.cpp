#include "program/SelfLaunch.h"

#include <dlfcn.h>
#include <mpi.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "options/OptionReading.h"
#include "run/ProgramName.h"

namespace {

// kRelaunchedVariable is set in the environment of the relaunched job, so
// that a launcher this program does not recognise can never make it
// relaunch itself again.

// Variables that MPI launchers set for the ranks they start (Open MPI's
// mpiexec, PMIx and PMI-1/2 servers such as srun --mpi=pmix, Hydra). Slurm's
// own variables are no such sign: a batch script has SLURM_PROCID too, and a
// tarnwick started there has to start its job itself.
const char* const kLauncherVariables[] = {
    "OMPI_COMM_WORLD_SIZE", "PMIX_RANK",        "PMI_RANK", "PMI_SIZE", "PMI_FD",
    "MPI_LOCALNRANKS",      kRelaunchedVariable};

// More processes per usable core than this make a start-up that takes
// minutes (every rank's MPI_Init competes for the same cores) and a search
// that gains nothing from them.
constexpr int kProcessesPerCoreWarned = 4;

// One task of several that srun started without an MPI plugin: each would
// start a job of its own, so none may.
bool oneOfSeveralSrunTasks() {
  const char* tasks = std::getenv("SLURM_STEP_NUM_TASKS");
  return tasks != nullptr && std::atoi(tasks) > 1;
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// mpiexec beside the MPI library this program runs with (its bin folder), or
// the first one on PATH; empty when there is none.
std::string findMpiexec() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&MPI_Init), &info) != 0 && info.dli_fname != nullptr) {
    std::string folder = info.dli_fname;
    folder = folder.substr(0, folder.rfind('/') + 1);
    for (const char* relative : {"../bin/mpiexec", "../../bin/mpiexec"}) {
      if (executable(folder + relative)) return folder + relative;
    }
  }
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && executable(folder + "/mpiexec")) return folder + "/mpiexec";
  }
  return "";
}

// The path of this program's executable, as the kernel knows it.
std::string ownExecutable(const char* argv0) {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : argv0;
}

}  // namespace

bool startedWithoutLauncher() {
  return !oneOfSeveralSrunTasks() &&
         std::none_of(std::begin(kLauncherVariables), std::end(kLauncherVariables),
                      [](const char* name) { return std::getenv(name) != nullptr; });
}

int usableCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof(mask), &mask) != 0) {
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  }
  return std::max(1, CPU_COUNT(&mask));
}

std::string crowdedCoresWarning(int processes, int cores) {
  if (processes <= kProcessesPerCoreWarned * cores) {
    return "";
  }
  return std::to_string(processes) + " processes on " + std::to_string(cores) + " usable core" +
         (cores == 1 ? "" : "s") + " (more than " + std::to_string(kProcessesPerCoreWarned) +
         " a core): the start-up alone may take minutes; -n " + std::to_string(std::max(2, cores)) +
         " uses one process per core";
}

std::string relaunchThroughMpiexec(char** argv, int processes) {
  const std::string mpiexec = findMpiexec();
  if (mpiexec.empty()) {
    return "no mpiexec found beside the MPI library or on PATH; start the job with your MPI "
           "launcher, e.g. mpiexec -n 4 " +
           programName() + " <instance file> <output prefix>";
  }
  const int cores = usableCores();
  const int count = processes > 0 ? processes : std::max(2, cores);
  const std::string crowded = crowdedCoresWarning(count, cores);
  if (!crowded.empty()) {
    std::cerr << programName() << ": warning: " << crowded << std::endl;
  }
  std::vector<std::string> words = {mpiexec, "-n", std::to_string(count)};
  if (count > cores) words.push_back("--oversubscribe");
  if (cores < sysconf(_SC_NPROCESSORS_ONLN)) {
    words.push_back("--bind-to");
    words.push_back("none");
  }
  words.push_back(ownExecutable(argv[0]));
  for (char** word = argv + 1; *word != nullptr; ++word) words.push_back(*word);
  if (geteuid() == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 0);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 0);
  }
  setenv(kRelaunchedVariable, "1", 1);
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  execv(mpiexec.c_str(), arguments.data());
  return "cannot start " + mpiexec + ": " + std::strerror(errno);
}

int answerOrStartJob(char** argv, const std::string& refusal, const std::string& answer,
                     int processes) {
  if (!refusal.empty()) {
    std::cerr << refusal << std::flush;
    return 1;
  }
  if (!answer.empty()) {
    std::cout << answer << std::flush;
    return 0;
  }
  const std::string failure = relaunchThroughMpiexec(argv, processes);
  std::cerr << programName() << ": " << failure << std::endl;
  return 1;
}
