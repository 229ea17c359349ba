#include "program/SelfLaunch.h"

#include <dlfcn.h>
#include <mpi.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "options/OptionReading.h"

namespace {

// kRelaunchedVariable is set in the environment of the relaunched job, so
// that a launcher this program does not recognise can never make it
// relaunch itself again.

// Variables that MPI launchers and resource managers set for their ranks.
const char* const kLauncherVariables[] = {
    "OMPI_COMM_WORLD_SIZE", "PMIX_RANK",    "PMI_RANK",         "PMI_SIZE", "PMI_FD",
    "MPI_LOCALNRANKS",      "SLURM_PROCID", kRelaunchedVariable};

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
  return std::none_of(std::begin(kLauncherVariables), std::end(kLauncherVariables),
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

std::string relaunchThroughMpiexec(char** argv, int processes) {
  const std::string mpiexec = findMpiexec();
  if (mpiexec.empty()) {
    return "no mpiexec found beside the MPI library or on PATH; start the job with your MPI "
           "launcher, e.g. mpiexec -n 4 tarnwick <instance file> <output prefix>";
  }
  const int cores = usableCores();
  const int count = processes > 0 ? processes : std::max(2, cores);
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
